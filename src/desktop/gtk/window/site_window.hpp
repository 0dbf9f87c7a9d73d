#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/gtk/alerts/page_alerts.hpp"
#include "desktop/gtk/base/shell_context.hpp"
#include "desktop/gtk/glib/glib_ptr.hpp"
#include "desktop/gtk/web/page_owner.hpp"
#include "desktop/gtk/web/view_drops.hpp"
#include "desktop/gtk/window/window_state.hpp"
#include "desktop/window.hpp"

namespace kv::desktop::gtk {

// "$XDG_STATE_HOME/<appId>/site-window.ini": the size the windows of the site had last.
std::string siteWindowStatePath(const std::string& appId);

// How a window of the site differs from the plain one a page asks for.
struct SiteWindowOptions {
  std::string statePath;  // where its size and place are kept; empty: siteWindowStatePath
  const char* role = "site";
  bool keepAbove = false;  // asks the window manager to keep it above others (X11)
  bool withSound = false;  // the user picked its page to watch: media may start with sound
};

// A second window of the client showing a page of the site: a view related to the main one
// (one web process where the engine allows, the same login), with a page owner of its own and
// so the same rules, the page script run on every document, the site's notifications (a click
// shows this window), and its own remembered size. No menu bar and no unread count: those are
// the main window's. Closing it ends it for real. UI thread only.
class SiteWindow final {
 public:
  struct Hooks {
    std::function<std::string()> pageScript;  // the page script to run now; empty: none yet
    std::function<void(const std::string& message)> pageMessage;  // from the page script
    std::function<void(const std::string& url)> openInBrowser;
    std::function<void(const std::string& url)> openSiteWindow;
    std::function<void(const std::string& message, const std::string& reason)> warn;
    // The window is gone (closed by the user or its page): the owner deletes this later,
    // never from inside the call.
    std::function<void(SiteWindow&)> closed;
  };

  using Options = SiteWindowOptions;

  // mainView: the main window's view, which this one is related to; settings: the main
  // window's (the site, its title, colours, the first and minimum size).
  SiteWindow(ShellContext& shell, const WindowSettings& settings, WebKitWebView* mainView,
             const std::string& url, Hooks hooks, Options options = {});
  SiteWindow(const SiteWindow&) = delete;
  SiteWindow& operator=(const SiteWindow&) = delete;
  SiteWindow(SiteWindow&&) = delete;
  SiteWindow& operator=(SiteWindow&&) = delete;
  ~SiteWindow();

  // Runs the page script on the document shown now.
  void runScript(const std::string& script);
  void present(const std::string& activationToken = {});
  // Writes its size now (at quit).
  void saveState();
  WebKitWebView* view() const noexcept { return view_; }
  GtkWindow* window() const noexcept { return GTK_WINDOW(window_); }

 private:
  void loadChanged(WebKitLoadEvent event);
  void titleChanged();

  ShellContext& shell_;
  const std::string title_;
  const Hooks hooks_;
  GtkWidget* window_ = nullptr;    // owned by GTK's list of toplevels until destroyed
  WebKitWebView* view_ = nullptr;  // in window_
  GObjectPtr<WebKitUserContentManager> contentManager_;
  bool hasDocument_ = false;
  std::unique_ptr<PageAlerts> alerts_;
  std::unique_ptr<PageOwner> owner_;
  std::unique_ptr<ViewDrops> drops_;
  std::unique_ptr<WindowState> memory_;
  std::vector<SignalConnection> signals_;
};

}  // namespace kv::desktop::gtk
