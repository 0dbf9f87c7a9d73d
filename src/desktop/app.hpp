#pragma once
#include <cstddef>
#include <functional>
#include <span>
#include <string>

#include "desktop/error.hpp"
#include "desktop/menu.hpp"
#include "desktop/notifier.hpp"
#include "desktop/service.hpp"
#include "desktop/tray.hpp"
#include "desktop/window.hpp"

namespace kv::desktop {

struct AppSettings {
  std::string name;
  std::string description;
  std::string version;                  // shown in the About dialog
  std::span<const unsigned char> icon;  // PNG
  std::string appId;                    // single-instance lock, desktop entry
  // The desktop's warnings: something the user should know about its safety, once (the web
  // sandbox off), and failures it caught and lived through. Any thread.
  std::function<void(const std::string& message, const std::string& reason)> onWarning;
  // The desktop's notifications: started by run() and stopped when it quits.
  // The site's own (the page's Notification API) and the client's notices (a finished
  // download) go through it; none: dropped.
  Notifier* notifier = nullptr;
  // A second start of the client (or the desktop) asked for the main window, with the
  // activation token or startup id it was launched with (empty when none). Runs on the UI
  // thread while the application runs.
  std::function<void(const std::string& activationToken)> onActivate;
  // The desktop asked for one of the launcher's shortcuts (the desktop entry's Actions) by its
  // name, with the activation token as above. False: no such shortcut. Runs on the UI thread.
  std::function<bool(const std::string& action, const std::string& activationToken)> onAction;
};

// The application: its windows, tray, browser opener and main loop.
class App {
 public:
  virtual ~App() = default;

  // Starts the system's URL opener with url and returns without waiting for it; an error
  // only when the opener cannot be started. Safe from any thread.
  virtual Error openInBrowser(const std::string& url) = 0;
  // When another copy of the client holds the single-instance lock: asks that copy to show
  // its main window and returns true, and this process has nothing more to do. False in the
  // copy that runs.
  virtual bool handOverToRunningCopy() = 0;
  // The window is made natively when run() starts; the reference lives as long as the App.
  virtual Window& createWindow(const WindowSettings& settings) = 0;
  virtual Tray& createTray() = 0;
  virtual Menu& createMenu() = 0;
  // The orderly shutdown: run() then returns with no error. Safe from any thread; does
  // nothing before run().
  virtual void quit() = 0;
  // Takes over the calling thread as the UI thread until quit. Errors: a service that
  // cannot start, no display, the single-instance lock file that cannot be opened.
  virtual Error run() = 0;
};

}  // namespace kv::desktop
