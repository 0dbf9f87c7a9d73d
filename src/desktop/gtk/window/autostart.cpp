#define G_LOG_DOMAIN "kv-window-autostart"
#include "desktop/gtk/window/autostart.hpp"

#include <glib/gstdio.h>

#include <memory>
#include <string>
#include <string_view>

#include "desktop/gtk/base/private_dir.hpp"
#include "desktop/gtk/glib/caught.hpp"
#include "desktop/gtk/glib/glib_ptr.hpp"
#include "desktop/gtk/glib/signal.hpp"
#include "desktop/gtk/glib/user_file.hpp"
#include "rules/autostart.hpp"
#include "text/translate.hpp"

namespace kv::desktop::gtk {

namespace {

struct StartAtLogin {
  std::string path;
  std::string name, comment, icon;
  bool updating = false;  // setting the check ourselves is not the user's toggle
};

// The running program: the entry starts what the user started, wherever it lies.
std::string program() {
  GCharPtr link(g_file_read_link("/proc/self/exe", nullptr));
  if (!link) return "kestravane";
  std::string path = link.get();
  // Replaced by an upgrade while running: the new file is at the same path.
  constexpr std::string_view deleted = " (deleted)";
  if (path.ends_with(deleted)) path.resize(path.size() - deleted.size());
  return path;
}

bool readEnabled(const std::string& path) {
  const auto text = readUserFile(path);
  return text && kv::rules::autostartEnabled(*text);
}

void write(const StartAtLogin& state, bool on) {
  if (!on) {
    g_unlink(state.path.c_str());
    return;
  }
  const std::string exe = program();
  const auto entry = kv::rules::autostartEntry({state.name, state.comment, exe, state.icon});
  if (!entry) return;
  makeOwnFolderFor(state.path);
  g_file_set_contents_full(state.path.c_str(), entry->data(), static_cast<gssize>(entry->size()),
                           G_FILE_SET_CONTENTS_CONSISTENT, 0644, nullptr);
}

void showState(GtkCheckMenuItem* item, StartAtLogin* state) {
  state->updating = true;
  gtk_check_menu_item_set_active(item, readEnabled(state->path));
  state->updating = false;
}

}  // namespace

std::string autostartPath(const std::string& appId) {
  return std::string(g_get_user_config_dir()) + "/autostart/" + appId + ".desktop";
}

GtkWidget* makeStartAtLoginItem(const ShellContext& shell, GtkWidget* menu) {
  GtkWidget* item = gtk_check_menu_item_new_with_label(kv::text::tr("Start at Login"));
  // Held by both handlers: the item's and the menu's, which may go in either order.
  auto state = std::make_shared<StartAtLogin>(
      StartAtLogin{autostartPath(shell.appId), shell.name, shell.description, shell.appId});
  showState(GTK_CHECK_MENU_ITEM(item), state.get());
  connect(GTK_CHECK_MENU_ITEM(item), "toggled", [state](GtkCheckMenuItem* check) {
    if (state->updating) return;
    try {
      write(*state, gtk_check_menu_item_get_active(check));
    } catch (...) {
      logCaught(G_LOG_DOMAIN, "changing start at login");
    }
    showState(check, state.get());
  }).release();
  connect(menu, "show", [check = GTK_CHECK_MENU_ITEM(item), state](GtkWidget*) {
    showState(check, state.get());
  }).release();
  return item;
}

}  // namespace kv::desktop::gtk
