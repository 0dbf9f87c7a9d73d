#define G_LOG_DOMAIN "kv-alerts-launcher-entry"
#include "desktop/gtk/alerts/launcher_entry.hpp"

#include <gio/gio.h>

#include <algorithm>

#include "desktop/gtk/glib/glib_ptr.hpp"

namespace kv::desktop::gtk {

namespace {

// Docks match the signal by the application URI alone; any object path will do, so one
// that names us.
std::string pathFor(const std::string& appId) {
  std::string path = "/" + appId + "/LauncherEntry";
  std::replace(path.begin(), path.end(), '.', '/');
  std::replace_if(
      path.begin(), path.end(), [](char c) { return !g_ascii_isalnum(c) && c != '/' && c != '_'; },
      '_');
  return path;
}

}  // namespace

LauncherEntry::LauncherEntry(const std::string& appId)
    : appUri_("application://" + appId + ".desktop"), objectPath_(pathFor(appId)) {}

void LauncherEntry::setCount(unsigned count) {
  if (sent_ && count == count_) return;
  GErrorHolder error;
  // The process's one shared session connection: made by the notifier already.
  GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
  if (!bus) return;
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&properties, "{sv}", "count", g_variant_new_int64(count));
  g_variant_builder_add(&properties, "{sv}", "count-visible", g_variant_new_boolean(count > 0));
  if (g_dbus_connection_emit_signal(
          bus.get(), nullptr, objectPath_.c_str(), "com.canonical.Unity.LauncherEntry", "Update",
          g_variant_new("(sa{sv})", appUri_.c_str(), &properties), nullptr)) {
    sent_ = true;
    count_ = count;
  }
}

}  // namespace kv::desktop::gtk
