#pragma once
#include <gio/gio.h>

#include <optional>

#include "desktop/gtk/glib/glib_ptr.hpp"
#include "rules/color_scheme.hpp"

namespace kv::desktop::gtk {

// Follows the desktop's light or dark choice while the client runs and sets GTK's prefer-dark
// from it: the settings portal's org.freedesktop.appearance color-scheme (and its
// SettingChanged), else GNOME's own color-scheme setting. Menus, dialogs and the page's
// prefers-color-scheme follow GTK's setting. Does nothing when the user set GTK_THEME. Made on
// the UI thread after GTK started.
class ColorSchemeWatch final {
 public:
  ColorSchemeWatch();
  ColorSchemeWatch(const ColorSchemeWatch&) = delete;
  ColorSchemeWatch& operator=(const ColorSchemeWatch&) = delete;
  ColorSchemeWatch(ColorSchemeWatch&&) = delete;
  ColorSchemeWatch& operator=(ColorSchemeWatch&&) = delete;
  ~ColorSchemeWatch();

 private:
  static void onBus(GObject*, GAsyncResult* result, gpointer self) noexcept;
  static void onRead(GObject* bus, GAsyncResult* result, gpointer self) noexcept;
  static void onSettingChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                               const gchar*, GVariant* parameters, gpointer self) noexcept;
  void read(const char* method);
  void followGnome();
  void apply();

  bool userTheme_ = false;
  bool toolkitPrefersDark_ = false;
  std::optional<kv::rules::ColorScheme> portal_, gnome_;
  GObjectPtr<GCancellable> cancellable_{g_cancellable_new()};
  GObjectPtr<GDBusConnection> bus_;
  guint subscription_ = 0;
  bool askedRead_ = false;
  GObjectPtr<GSettings> gnomeSettings_;
  SignalConnection gnomeChanged_;  // declared after the settings: undone first
};

}  // namespace kv::desktop::gtk
