#pragma once
#include <chrono>
#include <stop_token>
#include <string>

#include "build_config.hpp"
#include "client/latest_update.hpp"
#include "client/monitor_clock.hpp"
#include "client/open_in_browser.hpp"
#include "desktop/menu.hpp"
#include "desktop/notifier.hpp"
#include "desktop/window.hpp"

namespace kv::client {

struct MonitorTiming {
  std::chrono::nanoseconds checkPeriod = std::chrono::hours(3);
  std::chrono::nanoseconds refreshPeriod = std::chrono::seconds(5);
  std::chrono::nanoseconds checkDeadline = std::chrono::seconds(20);
};

// What the background task is given when it starts.
struct Monitor {
  std::string siteBase;
  LatestUpdate& latestUpdate;
  desktop::MenuItem& updateItem;
  desktop::Menu& menu;
  desktop::Notifier& notifier;
  desktop::Window& window;
  // A click on the update notification opens what the tray's update entry opens.
  const OpenInBrowser& openInBrowser;
  std::string appVersion = kv::build::appVersion;
  MonitorTiming timing = {};
};

// Checks at once, then runs the page script, then waits for stop, a check tick (check, then
// the page script) or a refresh tick (the page script), until stop is requested.
void backgroundLoop(std::stop_token stop, const Monitor& monitor,
                    MonitorClock& clock = steadyMonitorClock());

}  // namespace kv::client
