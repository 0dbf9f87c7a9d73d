// Carries the client through its life on GTK as a stage that moves forward only: created, running,
// shutting down, ended. Construction takes the lock; run() then starts the notifier, GTK and the
// helpers, opens the UI queue, builds the windows and trays made so far and enters the main loop.
// quit() claims the stage once and has shutdown() undo this on the UI thread, which lets run()
// return. objectsMutex_ guards the lists of windows, trays and menus, whose entries stay in place
// until the destructor.
#define G_LOG_DOMAIN "kv-app-shell-app"
#include "desktop/gtk/app/shell_app.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cstdlib>

#include "desktop/gtk/app/browser_opener.hpp"
#include "desktop/gtk/glib/caught.hpp"
#include "desktop/gtk/glib/pixbuf.hpp"
#include "desktop/gtk/window/activation.hpp"
#include "desktop/notifier.hpp"

namespace kv::desktop::gtk {

namespace {

// GDK tries Wayland first, then X11 (unless GDK_BACKEND picks one): the error names both.
std::string displayNames() {
  auto value = [](const char* name) {
    const char* text = std::getenv(name);
    return std::string(text && *text ? text : "(unset)");
  };
  return "WAYLAND_DISPLAY=" + value("WAYLAND_DISPLAY") + " DISPLAY=" + value("DISPLAY");
}

}  // namespace

// settings_ is declared before lock_, so the lock is made from the member's appId and not from the
// moved-from argument.
ShellApp::ShellApp(AppSettings settings)
    : settings_(std::move(settings)), lock_(InstanceLock::forApp(settings_.appId)) {
  shell_.appId = settings_.appId;
  shell_.name = settings_.name;
  shell_.description = settings_.description;
  shell_.version = settings_.version;
  shell_.alerts = settings_.notifier;
  doNotDisturb_.emplace(settings_.appId);
  shell_.doNotDisturb = &*doNotDisturb_;
  launcherEntry_.emplace(settings_.appId);
}

void ShellApp::warn(const std::string& message, const std::string& reason) {
  if (settings_.onWarning) settings_.onWarning(message, reason);
}

void ShellApp::showUnreadCount(unsigned count) {
  if (stage_ == Stage::ended) return;  // the trays and the launcher entry are going
  {
    std::lock_guard lock(objectsMutex_);
    for (auto& tray : trays_) tray->setCount(count);
  }
  launcherEntry_->setCount(count);
}

void ShellApp::showOfflineSince(const std::optional<std::string>& since) {
  if (stage_ == Stage::ended) return;
  std::lock_guard lock(objectsMutex_);
  for (auto& tray : trays_) tray->setOfflineSince(since);
}

ShellApp::~ShellApp() {
  shell_.ui.close();
  // With the stage at ended, showUnreadCount() and showOfflineSince() return before they lock
  // objectsMutex_. It is held below while the objects go, and a call back from one of them would
  // otherwise lock it twice on this thread.
  stage_ = Stage::ended;
  std::lock_guard lock(objectsMutex_);
  trays_.clear();
  menus_.clear();
  windows_.clear();
}

Error ShellApp::openInBrowser(const std::string& url) { return openWithXdgOpen(url); }

bool ShellApp::handOverToRunningCopy() {
  // A failed lock also answers false here: the start goes on to run(), which returns the lock's
  // error.
  if (lock_.outcome() != InstanceLock::Outcome::heldByAnotherCopy) return false;
  g_debug("start handed over: another copy of the client holds the lock");
  const auto env = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value ? value : "");
  };
  ringRunningCopy(settings_.appId, env("DESKTOP_STARTUP_ID"), env("XDG_ACTIVATION_TOKEN"));
  return true;
}

Window& ShellApp::createWindow(const WindowSettings& settings) {
  ShellWindow* window;
  {
    std::lock_guard lock(objectsMutex_);
    // The list holds unique_ptrs, so this pointer and the reference returned stay good when the
    // vector grows.
    window = windows_.emplace_back(std::make_unique<ShellWindow>(shell_, settings)).get();
  }
  shell_.ui.call([this, window] {
    if (shell_.ui.isOpen()) window->build();  // else run() makes it
  });
  return *window;
}

Tray& ShellApp::createTray() {
  ShellTray* tray;
  {
    std::lock_guard lock(objectsMutex_);
    tray = trays_.emplace_back(std::make_unique<ShellTray>(shell_, settings_.appId)).get();
  }
  shell_.ui.call([this, tray] {
    if (shell_.ui.isOpen()) tray->build(folder_ ? &*folder_ : nullptr);
  });
  return *tray;
}

Menu& ShellApp::createMenu() {
  std::lock_guard lock(objectsMutex_);
  return *menus_.emplace_back(std::make_unique<ShellMenu>(shell_));
}

void ShellApp::quit() {
  auto expected = Stage::running;
  // One caller wins the step from running to shuttingDown. A second quit(), or one before run() or
  // after its end, finds another stage and changes nothing.
  if (!stage_.compare_exchange_strong(expected, Stage::shuttingDown)) return;
  // From here on every window and menu operation returns at once, from any thread.
  shell_.ui.close();
  if (shell_.ui.isCurrent()) {
    shutdown();
  } else {
    shell_.ui.postAlways([this] { shutdown(); });
  }
}

Error ShellApp::run() {
  if (lock_.outcome() == InstanceLock::Outcome::failed) {
    g_debug("start refused: no lock (%s)", lock_.error().c_str());
    return lock_.error();
  }
  if (lock_.outcome() == InstanceLock::Outcome::heldByAnotherCopy)
    return "another copy of the client is running";
  auto expected = Stage::created;
  if (!stage_.compare_exchange_strong(expected, Stage::running)) return "the shell runs once";
  // The notifier starts before GTK, so a failure here has only the stage to set back, while a
  // missing display must stop the notifier too.
  if (auto error = startNotifier()) {
    stage_ = Stage::ended;
    return error;
  }
  adoptLaunchActivationToken();  // GTK takes it from here, at its start
  if (!gtk_init_check(nullptr, nullptr)) {
    stopNotifier();
    stage_ = Stage::ended;
    return "cannot open display: " + displayNames();
  }
  // Before any window: the first frame is drawn in the desktop's style.
  colorScheme_ = std::make_unique<ColorSchemeWatch>();
  shell_.icon = pixbufFromPng(settings_.icon);
  if (shell_.icon) gtk_window_set_default_icon(shell_.icon.get());
  interruptSignal_ = SourceId(g_unix_signal_add(SIGINT, onQuitSignal, this));
  terminateSignal_ = SourceId(g_unix_signal_add(SIGTERM, onQuitSignal, this));
  // Without a folder the start still goes on: folder_ stays empty and the trays are built with a
  // null pointer.
  folder_ = PrivateDir::create(settings_.appId);
  trayHostWatch_ = std::make_unique<TrayHostWatch>(shell_, [this] {
    std::lock_guard lock(objectsMutex_);
    for (auto& window : windows_) window->trayHostLost();
  });

  activation_ = std::make_unique<ActivationService>(
      settings_.appId,
      [this](std::string token) {
        if (settings_.onActivate) settings_.onActivate(token);
      },
      [this](const std::string& action, std::string token) {
        return settings_.onAction && settings_.onAction(action, token);
      });

  // Open before the natives exist: work other threads send meanwhile waits in the queue.
  shell_.ui.open();
  buildNatives();
  // If shutdown() ran while the natives were built, there was no loop for gtk_main_quit() to end.
  // The flag it left keeps gtk_main() from starting a loop that the finished quit would no longer
  // stop.
  if (!quitBeforeLoop_) gtk_main();
  shell_.ui.close();
  stage_ = Stage::ended;
  return std::nullopt;
}

Error ShellApp::startNotifier() {
  if (!settings_.notifier) return std::nullopt;
  if (auto error = settings_.notifier->start())
    return "error starting service '" + settings_.notifier->name() + "': " + *error;
  // Set only after a successful start, so stopNotifier() leaves alone a notifier that is absent or
  // did not start.
  notifierStarted_ = true;
  return std::nullopt;
}

void ShellApp::stopNotifier() noexcept {
  if (!notifierStarted_) return;
  // Cleared before the call, so a stop() that throws is not tried again.
  notifierStarted_ = false;
  try {
    settings_.notifier->stop();
  } catch (...) {
    logCaught(G_LOG_DOMAIN, "stopping the notifier");
  }
}

void ShellApp::buildNatives() {
  // Pointers are copied under the lock and built without it, since build() may lead back to code
  // that locks objectsMutex_. They stay valid because the lists shrink only in the destructor.
  std::vector<ShellWindow*> windows;
  std::vector<ShellTray*> trays;
  {
    std::lock_guard lock(objectsMutex_);
    for (auto& window : windows_) windows.push_back(window.get());
    for (auto& tray : trays_) trays.push_back(tray.get());
  }
  for (auto* window : windows) window->build();
  for (auto* tray : trays) tray->build(folder_ ? &*folder_ : nullptr);
}

// Runs on the UI thread, once, after quit() has claimed the stage. The instance lock is released
// only after the windows, trays and activation service are gone, so a copy starting next does not
// overlap with them.
void ShellApp::shutdown() {
  stopNotifier();
  {
    std::lock_guard lock(objectsMutex_);
    // Only the native side is destroyed: callers still hold the references that createWindow(),
    // createTray() and createMenu() gave them.
    for (auto& window : windows_) window->destroyNative();
    for (auto& tray : trays_) tray->remove();
    for (auto& menu : menus_) menu->destroyNative();
  }
  // Reset outside the block above because the watch's callback locks objectsMutex_ itself.
  trayHostWatch_.reset();
  activation_.reset();
  colorScheme_.reset();
  interruptSignal_.reset();
  terminateSignal_.reset();
  lock_.release();
  folder_.reset();
  if (gtk_main_level() > 0) {
    gtk_main_quit();
  } else {
    quitBeforeLoop_ = true;
  }
}

void ShellApp::fail() noexcept {
  // _Exit runs no destructors, so the temporary folder would stay on disk unless it is removed
  // here by hand.
  lock_.release();
  folder_.reset();
  std::_Exit(1);
}

gboolean ShellApp::onQuitSignal(gpointer self) noexcept {
  try {
    static_cast<ShellApp*>(self)->quit();
  } catch (...) {
    logCaught(G_LOG_DOMAIN, "quitting on a signal");
  }
  // The source is left for its SourceId to remove in shutdown(); G_SOURCE_REMOVE would make GLib
  // drop it and leave that member with a stale id.
  return G_SOURCE_CONTINUE;
}

}  // namespace kv::desktop::gtk
