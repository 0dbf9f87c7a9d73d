#pragma once
#include <gio/gio.h>

#include <functional>

#include "desktop/gtk/base/shell_context.hpp"

namespace kv::desktop::gtk {

// Follows whether a panel that shows status icons is there: the owner of
// "org.kde.StatusNotifierWatcher" on the session bus. Without a bus there is none.
class TrayHostWatch final {
 public:
  // onLost runs on the UI thread each time the host goes (or turns out to be absent).
  TrayHostWatch(ShellContext& shell, std::function<void()> onLost);
  TrayHostWatch(const TrayHostWatch&) = delete;
  TrayHostWatch& operator=(const TrayHostWatch&) = delete;
  TrayHostWatch(TrayHostWatch&&) = delete;
  TrayHostWatch& operator=(TrayHostWatch&&) = delete;
  ~TrayHostWatch();

 private:
  static void appeared(GDBusConnection*, const gchar*, const gchar*, gpointer self) noexcept;
  static void vanished(GDBusConnection*, const gchar*, gpointer self) noexcept;

  ShellContext& shell_;
  std::function<void()> onLost_;
  guint watchId_ = 0;
};

}  // namespace kv::desktop::gtk
