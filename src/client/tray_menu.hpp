#pragma once
#include <functional>

#include "client/show_page.hpp"
#include "desktop/app.hpp"

namespace kv::client {

// What the tray's entries do besides showing pages.
struct TrayActions {
  ShowPage showPage;
  std::function<void()> openUpdate;  // the action of updateItem
  std::function<void()> quit;
};

// The tray and the parts of it that the update monitor keeps current.
struct TrayMenu {
  desktop::Tray& tray;
  desktop::Menu& menu;
  desktop::MenuItem& updateItem;
};

// Builds the tray icon and its menu: the page entries, a separator, "Check for updates"
// and "Quit KestraVane", each with its action, then attaches the menu.
TrayMenu buildTray(desktop::App& app, const TrayActions& actions);

// A launcher's shortcut by its action name (the desktop entry's Actions: "morning-briefing",
// "live-tv", "macro"): shows the tray section of that name as its entry does. False, and
// nothing shown, for any other name.
bool showLauncherAction(std::string_view action, const ShowPage& showPage);

}  // namespace kv::client
