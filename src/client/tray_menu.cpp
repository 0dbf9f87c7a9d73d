#include "client/tray_menu.hpp"

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "build_config.hpp"
#include "text/translate.hpp"

extern const unsigned char kv_tray_icon_png[];
extern const std::size_t kv_tray_icon_png_size;
extern const unsigned char kv_app_icon_png[];
extern const std::size_t kv_app_icon_png_size;

namespace kv::client {
namespace {

struct PageEntry {
  std::string label;
  std::string_view path;
  PageSound sound = PageSound::muted;
  // Its name among the launcher's shortcuts (the desktop entry's Actions); empty: not one.
  std::string_view action = {};
};

const std::array<PageEntry, 5>& pageEntries() {
  static const std::array<PageEntry, 5> entries{{
      {text::tr("Open {name}", kv::build::appName), ""},  // empty path: the page is left as it is
      {"Morning briefing", "/", PageSound::muted, "morning-briefing"},
      // Picking Live TV is asking to watch it: the stream may start with its sound.
      {"KV mode (Live TV)", liveTvPath, PageSound::withSound, "live-tv"},
      {"Macro", "/macro", PageSound::muted, "macro"},
      {"Subscribe to the 8:00 brief", "/?subscribe=1"},
  }};
  return entries;
}

}  // namespace

bool showLauncherAction(std::string_view action, const ShowPage& showPage) {
  for (const PageEntry& page : pageEntries()) {
    if (!action.empty() && page.action == action) {
      showPage(page.path, page.sound);
      return true;
    }
  }
  return false;
}

TrayMenu buildTray(desktop::App& app, const TrayActions& actions) {
  desktop::Tray& tray = app.createTray();
  // The tray's own small design; large, the application icon.
  tray.setIcon(std::span<const unsigned char>(kv_tray_icon_png, kv_tray_icon_png_size),
               std::span<const unsigned char>(kv_app_icon_png, kv_app_icon_png_size));
  tray.setTooltip(kv::build::appName);

  desktop::Menu& menu = app.createMenu();
  for (const PageEntry& page : pageEntries()) {
    menu.addEntry(page.label)
        .onPick([showPage = actions.showPage, path = page.path, sound = page.sound] {
          showPage(path, sound);
        });
  }
  menu.addSeparator();
  desktop::MenuItem& updateItem = menu.addEntry(text::tr("Check for updates"));
  updateItem.onPick(actions.openUpdate);
  menu.addEntry(text::tr("Quit {name}", kv::build::appName)).onPick(actions.quit);

  tray.attach(menu);
  return {tray, menu, updateItem};
}

}  // namespace kv::client
