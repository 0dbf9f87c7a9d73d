#include "client/monitor.hpp"

#include <algorithm>
#include <memory>

#include "rules/page_script.hpp"
#include "rules/release.hpp"

namespace kv::client {
namespace {

// A Linux user is offered the Linux download, never the macOS disk image.
constexpr std::string_view updatePlatform = "linux";

void refreshPage(const Monitor& monitor) {
  const auto update = monitor.latestUpdate.load();
  monitor.window.runScript(rules::pageScript(monitor.siteBase, monitor.appVersion, update.get()));
}

}  // namespace

void runUpdateCheck(const Monitor& monitor, std::stop_token stop) {
  const rules::CheckContext context{
      .stop = stop, .deadline = std::chrono::steady_clock::now() + monitor.timing.checkDeadline};
  const rules::CheckResult result =
      rules::checkForUpdate(context, nullptr, monitor.siteBase, monitor.appVersion, updatePlatform);
  std::shared_ptr<const rules::Update> found = result.answered ? result.update : nullptr;
  const auto previous = monitor.latestUpdate.exchange(found);
  // A failed check or nothing newer clears what was known; the label stays as it was.
  if (!found) return;

  monitor.updateItem.setLabel("Update to v" + found->latestVersion);
  monitor.menu.refresh();
  if (!previous) {
    (void)monitor.notifier.notify("update-" + found->latestVersion, "KestraVane update",
                                  "Version " + found->latestVersion + " is available.");
  }
}

void backgroundLoop(std::stop_token stop, const Monitor& monitor, MonitorClock& clock) {
  runUpdateCheck(monitor, stop);
  // The tickers start once the first check has ended.
  const auto start = clock.now();
  Ticker checkTicker(start, monitor.timing.checkPeriod);
  Ticker refreshTicker(start, monitor.timing.refreshPeriod);
  for (;;) {
    refreshPage(monitor);
    for (;;) {
      if (stop.stop_requested()) return;
      const auto now = clock.now();
      if (checkTicker.ready(now)) {
        checkTicker.take(now);
        runUpdateCheck(monitor, stop);
        break;
      }
      if (refreshTicker.ready(now)) {
        refreshTicker.take(now);
        break;
      }
      if (!clock.waitUntil(stop, std::min(checkTicker.due(), refreshTicker.due()))) return;
    }
  }
}

}  // namespace kv::client
