#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "desktop/app.hpp"
#include "desktop/gtk/alerts/do_not_disturb.hpp"
#include "desktop/gtk/alerts/launcher_entry.hpp"
#include "desktop/gtk/app/activation_service.hpp"
#include "desktop/gtk/app/color_scheme.hpp"
#include "desktop/gtk/base/instance_lock.hpp"
#include "desktop/gtk/base/private_dir.hpp"
#include "desktop/gtk/base/process_setup.hpp"
#include "desktop/gtk/base/shell_context.hpp"
#include "desktop/gtk/glib/glib_ptr.hpp"
#include "desktop/gtk/tray/shell_tray.hpp"
#include "desktop/gtk/tray/tray_host_watch.hpp"
#include "desktop/gtk/window/shell_window.hpp"

namespace kv::desktop::gtk {

// The application on GTK: single instance by lock file, the notifier, windows, tray, main loop.
class ShellApp final : public App, private ShellActions {
 public:
  // Takes the single-instance lock; see handOverToRunningCopy when another copy holds it.
  explicit ShellApp(AppSettings settings);
  ShellApp(const ShellApp&) = delete;
  ShellApp& operator=(const ShellApp&) = delete;
  ShellApp(ShellApp&&) = delete;
  ShellApp& operator=(ShellApp&&) = delete;
  ~ShellApp() override;

  Error openInBrowser(const std::string& url) override;
  bool handOverToRunningCopy() override;
  Window& createWindow(const WindowSettings& settings) override;
  Tray& createTray() override;
  Menu& createMenu() override;
  void quit() override;
  Error run() override;

 private:
  enum class Stage { created, running, shuttingDown, ended };

  // What the windows, trays and menus ask of the application.
  void warn(const std::string& message, const std::string& reason) override;
  void showUnreadCount(unsigned count) override;
  void showOfflineSince(const std::optional<std::string>& since) override;
  [[noreturn]] void fail() noexcept override;

  Error startNotifier();
  void stopNotifier() noexcept;
  void buildNatives();
  void shutdown();
  static gboolean onQuitSignal(gpointer self) noexcept;

  AppSettings settings_;
  // The adapter's caught failures and warnings become the client's WARN records.
  WarningsToClient warningsToClient_{
      [this](const std::string& message, const std::string& reason) { warn(message, reason); }};
  ShellContext shell_{*this};
  InstanceLock lock_;
  std::atomic<Stage> stage_{Stage::created};
  bool notifierStarted_ = false;

  std::mutex objectsMutex_;  // windows, trays and menus may be made from any thread
  std::vector<std::unique_ptr<ShellWindow>> windows_;
  std::vector<std::unique_ptr<ShellMenu>> menus_;
  std::vector<std::unique_ptr<ShellTray>> trays_;

  // UI thread only.
  std::optional<PrivateDir> folder_;
  std::unique_ptr<TrayHostWatch> trayHostWatch_;
  std::optional<DoNotDisturb> doNotDisturb_;
  std::optional<LauncherEntry> launcherEntry_;
  std::unique_ptr<ActivationService> activation_;
  std::unique_ptr<ColorSchemeWatch> colorScheme_;
  SourceId interruptSignal_, terminateSignal_;
  bool quitBeforeLoop_ = false;
};

}  // namespace kv::desktop::gtk
