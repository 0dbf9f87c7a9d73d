#pragma once
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <atomic>
#include <functional>
#include <string>

#include "desktop/gtk/app/ui_thread.hpp"
#include "desktop/gtk/glib/glib_ptr.hpp"
#include "desktop/notifier.hpp"

namespace kv::desktop::gtk {

class DoNotDisturb;

// Whether a panel shows status icons (a StatusNotifierWatcher owns its bus name). Until the
// bus answers we act as if it did: the answer comes within the first main-loop turns.
enum class TrayHost { unknown, present, absent };

// What the application shares with its windows and trays.
struct ShellContext {
  UiThread ui;
  std::string appId;
  std::string name;
  std::string description;
  std::string version;
  // A warning for the client's log: a message and its reason.
  std::function<void(const std::string&, const std::string&)> warn;
  // A desktop notification (id, title, body) that never blocks the caller.
  std::function<void(std::string, std::string, std::string)> notify;
  GObjectPtr<GdkPixbuf> icon;  // made by run(); UI thread only
  std::atomic<TrayHost> trayHost{TrayHost::unknown};
  std::function<void()> quit;
  // A fault of the shell's own: ends the process with status 1 and no message.
  std::function<void()> fail;
  // The site's own notifications (none: dropped) and the user's switch that holds them back.
  Notifier* alerts = nullptr;
  DoNotDisturb* doNotDisturb = nullptr;
  // The site's unread count changed: the tray and the launcher show it. UI thread.
  std::function<void(unsigned count)> showUnreadCount;

  bool canHideToTray() const noexcept { return trayHost.load() != TrayHost::absent; }
};

}  // namespace kv::desktop::gtk
