#pragma once
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <atomic>
#include <optional>
#include <string>

#include "desktop/gtk/base/ui_thread.hpp"
#include "desktop/gtk/glib/glib_ptr.hpp"
#include "desktop/notifier.hpp"

namespace kv::desktop::gtk {

class DoNotDisturb;

// Whether a panel shows status icons (a StatusNotifierWatcher owns its bus name). Until the
// bus answers we act as if it did: the answer comes within the first main-loop turns.
enum class TrayHost { unknown, present, absent };

// What the application does for its windows, trays and menus.
class ShellActions {
 public:
  // A warning for the client's log: a message and its reason. Any thread.
  virtual void warn(const std::string& message, const std::string& reason) = 0;
  // The site's unread count changed: the tray and the launcher show it. UI thread.
  virtual void showUnreadCount(unsigned count) = 0;
  // The site cannot be reached since this clock time ("10:32"), or, nullopt, it can again:
  // the tray's tooltip says so. UI thread.
  virtual void showOfflineSince(const std::optional<std::string>& since) = 0;
  // The orderly end of the application. Any thread.
  virtual void quit() = 0;
  // The user's default browser on url, for an entry the user picked. Any thread.
  virtual Error openInBrowser(const std::string& url) = 0;
  // A fault of the shell's own: ends the process with status 1 and no message.
  [[noreturn]] virtual void fail() noexcept = 0;

 protected:
  ~ShellActions() = default;
};

// What the application shares with its windows, trays and menus.
struct ShellContext {
  explicit ShellContext(ShellActions& actions) : app(actions) {}

  ShellActions& app;
  UiThread ui;
  std::string appId;
  std::string name;
  std::string description;
  std::string version;
  GObjectPtr<GdkPixbuf> icon;  // made by run(); UI thread only
  std::atomic<TrayHost> trayHost{TrayHost::unknown};
  // The site's own notifications (none: dropped) and the user's switch that holds them back.
  Notifier* alerts = nullptr;
  DoNotDisturb* doNotDisturb = nullptr;

  bool canHideToTray() const noexcept { return trayHost.load() != TrayHost::absent; }
};

}  // namespace kv::desktop::gtk
