#define G_LOG_DOMAIN "kv-tray-tray-host-watch"
#include "desktop/gtk/tray/tray_host_watch.hpp"

#include "desktop/gtk/glib/caught.hpp"

namespace kv::desktop::gtk {

TrayHostWatch::TrayHostWatch(ShellContext& shell, std::function<void()> onLost)
    : shell_(shell), onLost_(std::move(onLost)) {
  watchId_ = g_bus_watch_name(G_BUS_TYPE_SESSION, "org.kde.StatusNotifierWatcher",
                              G_BUS_NAME_WATCHER_FLAGS_NONE, appeared, vanished, this, nullptr);
}

TrayHostWatch::~TrayHostWatch() {
  if (watchId_) g_bus_unwatch_name(watchId_);
}

void TrayHostWatch::appeared(GDBusConnection*, const gchar*, const gchar*, gpointer self) noexcept {
  static_cast<TrayHostWatch*>(self)->shell_.trayHost = TrayHost::present;
}

void TrayHostWatch::vanished(GDBusConnection*, const gchar*, gpointer self) noexcept {
  auto* watch = static_cast<TrayHostWatch*>(self);
  watch->shell_.trayHost = TrayHost::absent;
  g_debug("windows kept in the task bar: the panel's status icon host went away");
  try {
    if (watch->onLost_) watch->onLost_();
  } catch (...) {
    logCaught(G_LOG_DOMAIN, "keeping the windows reachable");
  }
}

}  // namespace kv::desktop::gtk
