#include "desktop/gtk/window/autostart.hpp"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "desktop/gtk/glib/glib_ptr.hpp"
#include "rules/autostart.hpp"

namespace kv::desktop::gtk {

namespace {

constexpr std::size_t maxEntrySize = 64 * 1024;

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
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  std::string text(maxEntrySize + 1, '\0');
  std::size_t length = 0;
  for (ssize_t got; length < text.size() &&
                    (got = ::read(fd, text.data() + length, text.size() - length)) > 0;)
    length += static_cast<std::size_t>(got);
  ::close(fd);
  if (length > maxEntrySize) return false;
  text.resize(length);
  return kv::rules::autostartEnabled(text);
}

void write(const StartAtLogin& state, bool on) {
  if (!on) {
    g_unlink(state.path.c_str());
    return;
  }
  const std::string exe = program();
  const auto entry = kv::rules::autostartEntry({state.name, state.comment, exe, state.icon});
  if (!entry) return;
  GCharPtr folder(g_path_get_dirname(state.path.c_str()));
  g_mkdir_with_parents(folder.get(), 0700);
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
  GtkWidget* item = gtk_check_menu_item_new_with_label("Start at Login");
  auto* state = new StartAtLogin{autostartPath(shell.appId), shell.name, shell.description,
                                 shell.appId};
  g_object_set_data_full(G_OBJECT(item), "kv-start-at-login", state,
                         +[](gpointer data) { delete static_cast<StartAtLogin*>(data); });
  showState(GTK_CHECK_MENU_ITEM(item), state);
  g_signal_connect(item, "toggled", G_CALLBACK(+[](GtkCheckMenuItem* check, gpointer data) noexcept {
    auto* state = static_cast<StartAtLogin*>(data);
    if (state->updating) return;
    try {
      write(*state, gtk_check_menu_item_get_active(check));
    } catch (...) {
    }
    showState(check, state);
  }), state);
  g_signal_connect(menu, "show", G_CALLBACK(+[](GtkWidget*, gpointer check) noexcept {
    auto* item = GTK_CHECK_MENU_ITEM(check);
    showState(item, static_cast<StartAtLogin*>(g_object_get_data(G_OBJECT(item),
                                                                 "kv-start-at-login")));
  }), item);
  return item;
}

}  // namespace kv::desktop::gtk
