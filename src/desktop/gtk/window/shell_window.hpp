#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "desktop/gtk/alerts/page_alerts.hpp"
#include "desktop/gtk/alerts/unread_watch.hpp"
#include "desktop/gtk/base/shell_context.hpp"
#include "desktop/gtk/glib/glib_ptr.hpp"
#include "desktop/gtk/web/page_backdrop.hpp"
#include "desktop/gtk/web/page_hang_watch.hpp"
#include "desktop/gtk/web/page_owner.hpp"
#include "desktop/gtk/web/page_recovery.hpp"
#include "desktop/gtk/web/spell_checking.hpp"
#include "desktop/gtk/web/view_drops.hpp"
#include "desktop/gtk/window/find_bar.hpp"
#include "desktop/gtk/window/full_screen_bar.hpp"
#include "desktop/gtk/window/not_responding_bar.hpp"
#include "desktop/gtk/window/page_keys.hpp"
#include "desktop/gtk/window/page_steering.hpp"
#include "desktop/gtk/window/site_window.hpp"
#include "desktop/gtk/window/window_state.hpp"
#include "desktop/window.hpp"

namespace kv::desktop::gtk {

// A GtkWindow with the standard menu bar above a WebKitWebView: the main window. The windows
// of the site that its pages open (SiteWindow) are its own, made through its page owner's
// hook; they get the page script too and close with it.
//
// Without a tray host (no panel shows status icons) a hidden window could never come back,
// so there the window shows when its first load ends, finished or failed, and hide()
// minimises it instead of taking it off the screen.
class ShellWindow final : public Window {
 public:
  ShellWindow(ShellContext& shell, WindowSettings settings);
  ShellWindow(const ShellWindow&) = delete;
  ShellWindow& operator=(const ShellWindow&) = delete;
  ShellWindow(ShellWindow&&) = delete;
  ShellWindow& operator=(ShellWindow&&) = delete;
  ~ShellWindow() override;

  void setUrl(const std::string& url) override;
  void setUrlWithSound(const std::string& url) override;
  void show() override;
  void focus() override;
  void focusWithToken(const std::string& activationToken) override;
  void hide() override;
  bool bringLiveTvForward() override;
  void runScript(const std::string& script) override;
  void onClosing(std::function<void(CloseEvent&)> hook) override;
  void onPageMessage(std::function<void(const std::string&)> handler) override;
  void onOpenInBrowser(std::function<void(const std::string&)> handler) override;

  // UI thread only, from here on.
  // Makes the native window and starts loading the stored URL; a URL that cannot be parsed
  // is a fault of the shell's own (the process ends with status 1).
  void build();
  void destroyNative();
  // The panel went away: a window that would now be unreachable is put in the task bar.
  void trayHostLost();
  // Shows and focuses the window for a click on one of its notifications; the server's
  // activation token, when it gave one, lets the focus through.
  void presentFromNotification(const std::string& activationToken);
  // Opens the small Live TV window, or brings the open one forward.
  void openLiveTvWindow();
  // The windows of the site open now (for tests).
  std::size_t siteWindowCount() const noexcept { return siteWindows_.size(); }

 private:
  bool onDeleteEvent();
  void onDestroy();
  void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event);
  void deliverPageMessage(const std::string& message);
  void openInBrowser(const std::string& url);
  void openSiteWindow(const std::string& url);
  SiteWindow::Hooks siteWindowHooks();
  void siteWindowClosed(SiteWindow& window);

  void storeAndLoad(const std::string& url, bool withSound);
  void load(const std::string& url, bool withSound);
  void showNative();  // the first time at a size that fits the screen
  void present();
  void firstLoadEnded(bool failed);
  bool closeRequested();
  bool isHidden();

  ShellContext& shell_;
  const WindowSettings settings_;

  std::mutex mutex_;  // guards the stored state below, which any thread may set
  std::string url_;
  bool urlWithSound_ = false;  // url_ is a page the user picked to watch
  bool hidden_ = false;
  std::string lastScript_;
  std::vector<std::function<void(CloseEvent&)>> hooks_;
  std::function<void(const std::string&)> pageMessage_;
  std::function<void(const std::string&)> openInBrowser_;

  GtkWidget* window_ = nullptr;  // owned by GTK's list of toplevels until destroyed
  WebKitWebView* view_ = nullptr;
  GObjectPtr<WebKitUserContentManager> contentManager_;
  bool firstLoadEnded_ = false;
  bool shownBefore_ = false;
  std::optional<kv::rules::Size> savedSize_;  // the size the window had at the end of the last run
  // A load has committed or ended: the view holds a document that page scripts are for.
  bool hasDocument_ = false;
  bool loadFailed_ = false;
  bool loadCancelled_ = false;
  std::unique_ptr<PageOwner> owner_;
  std::unique_ptr<ViewDrops> drops_;
  std::unique_ptr<SpellChecking> spelling_;
  std::vector<SignalConnection> signals_;
  std::unique_ptr<PageAlerts> alerts_;
  std::unique_ptr<UnreadWatch> unread_;
  std::unique_ptr<FindBar> findBar_;
  std::unique_ptr<PageKeysFirst> pageKeys_;
  std::unique_ptr<PointerSteering> pointer_;
  std::unique_ptr<FullScreenBar> fullScreenBar_;
  std::unique_ptr<PageRecovery> recovery_;
  std::unique_ptr<PageBackdrop> backdrop_;
  std::unique_ptr<NotRespondingBar> hangBar_;
  std::unique_ptr<PageHangWatch> hangWatch_;
  std::unique_ptr<WindowState> memory_;
  std::vector<std::unique_ptr<SiteWindow>> siteWindows_;
  std::vector<std::unique_ptr<SiteWindow>> closedSiteWindows_;  // deleted on the next turn
  SiteWindow* liveTv_ = nullptr;  // the small Live TV window, one of siteWindows_ while open
  SourceId closedSource_;
};

}  // namespace kv::desktop::gtk
