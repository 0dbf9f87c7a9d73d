#define G_LOG_DOMAIN "kv-app-browser-opener"
#include "desktop/gtk/app/browser_opener.hpp"

#include <glib.h>

#include <vector>

#include "desktop/gtk/base/process_setup.hpp"
#include "desktop/gtk/glib/glib_ptr.hpp"

namespace kv::desktop::gtk {

namespace {

void reap(GPid pid, gint, gpointer) noexcept { g_spawn_close_pid(pid); }

}  // namespace

Error openWithXdgOpen(const std::string& url) {
  gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(url.c_str()), nullptr};
  // The browser it starts is the user's: it gets none of the settings the client made for itself.
  std::vector<std::string> environment = userEnvironment();
  std::vector<gchar*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  GPid pid = 0;
  GErrorHolder error;
  const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD);
  if (!g_spawn_async(nullptr, argv, envp.data(), flags, nullptr, nullptr, &pid, error.out())) {
    return "cannot start xdg-open: " + error.message();
  }
  // The child watch lives on the default context, which the UI thread runs; GLib's child
  // watch is safe to add from any thread.
  g_child_watch_add(pid, reap, nullptr);
  return std::nullopt;
}

}  // namespace kv::desktop::gtk
