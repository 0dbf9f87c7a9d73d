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

}  // namespace kv::client
