// Runs a main window around a web view, with the site windows opened from it. Requests such as
// setUrl(), show() and runScript() store what they ask for under mutex_, then reach the widgets
// through shell_.ui, so one made before the window exists is picked up later. build() makes the
// view, starts its load, then puts the window, menus and bars around it. Load events drive
// onLoadChanged(), which runs the stored script and notes the end of the first load. A close
// request goes through the hooks; onDestroy() then drops what was tied to the native window.
#define G_LOG_DOMAIN "kv-window-shell-window"
#include "desktop/gtk/window/shell_window.hpp"

#include <algorithm>
#include <chrono>

#include "build_config.hpp"
#include "desktop/gtk/base/client_settings.hpp"
#include "desktop/gtk/glib/caught.hpp"
#include "desktop/gtk/glib/signal.hpp"
#include "desktop/gtk/web/downloads.hpp"
#include "desktop/gtk/web/memory_settings.hpp"
#include "desktop/gtk/web/spell_checking.hpp"
#include "desktop/gtk/web/web_context.hpp"
#include "desktop/gtk/window/activation.hpp"
#include "desktop/gtk/window/first_size.hpp"
#include "desktop/gtk/window/live_tv_window.hpp"
#include "desktop/gtk/window/menu_bar.hpp"
#include "desktop/gtk/window/window_url.hpp"
#include "rules/origin.hpp"

namespace kv::desktop::gtk {

namespace {

// A download that starts this soon after the user's click or key is the user's.
constexpr auto kDownloadAfterUser = std::chrono::seconds(5);

}  // namespace

// Makes no widget: that waits for build(). url_ is read from settings_, since the parameter has
// been moved from by then.
ShellWindow::ShellWindow(ShellContext& shell, WindowSettings settings)
    : shell_(shell), settings_(std::move(settings)), url_(settings_.url) {}

// The order matters. The idle source goes first, as its callback uses this object; liveTv_ points
// into siteWindows_, so it is cleared before them; and the signal connections end before the
// window is destroyed, so that onDestroy() is not called on an object being torn down.
ShellWindow::~ShellWindow() {
  closedSource_.reset();
  liveTv_ = nullptr;
  siteWindows_.clear();
  closedSiteWindows_.clear();
  signals_.clear();
  if (window_) gtk_widget_destroy(window_);
}

void ShellWindow::setUrl(const std::string& url) { storeAndLoad(url, false); }

void ShellWindow::setUrlWithSound(const std::string& url) { storeAndLoad(url, true); }

// Storing comes before loading: without a view the lambda does nothing, and build() later reads
// url_ and urlWithSound_ instead.
void ShellWindow::storeAndLoad(const std::string& url, bool withSound) {
  {
    std::lock_guard lock(mutex_);
    url_ = url;
    urlWithSound_ = withSound;
  }
  shell_.ui.call([this, url, withSound] {
    if (view_) load(url, withSound);
  });
}

void ShellWindow::show() {
  {
    std::lock_guard lock(mutex_);
    hidden_ = false;
  }
  shell_.ui.call([this] {
    // build() leaves window_ null when the address does not resolve, hence the second test before
    // present().
    if (!window_ && shell_.ui.isOpen()) build();
    if (window_) present();
  });
}

void ShellWindow::focus() { focusWithToken({}); }

void ShellWindow::focusWithToken(const std::string& activationToken) {
  shell_.ui.call([this, activationToken] {
    // Only a window on screen is brought forward: focus never undoes a hide.
    if (!window_ || !gtk_widget_get_visible(window_)) return;
    // A minimised window still counts as visible to GTK, so it passes the test above and is
    // restored here.
    gtk_window_deiconify(GTK_WINDOW(window_));
    presentWithActivation(GTK_WINDOW(window_), activationToken);
  });
}

void ShellWindow::hide() {
  {
    std::lock_guard lock(mutex_);
    hidden_ = true;
  }
  shell_.ui.call([this] {
    if (!window_) return;
    // Without a tray a hidden window would leave the user no way back to it, so it is minimised
    // instead. hidden_ is true in both cases.
    if (shell_.canHideToTray()) {
      gtk_widget_hide(window_);
    } else {
      gtk_window_iconify(GTK_WINDOW(window_));
    }
  });
}

void ShellWindow::runScript(const std::string& script) {
  {
    std::lock_guard lock(mutex_);
    // Just the latest script is kept; onLoadChanged() runs it again on a new document, and site
    // windows read it through their pageScript hook.
    lastScript_ = script;
  }
  // Before the first document there is only WebKit's empty start page: the script is kept,
  // and the end of that first load runs it on the site.
  shell_.ui.post([this, script] {
    if (view_ && hasDocument_ && !(recovery_ && recovery_->showsOwnPage())) {
      // The length -1 means the text ends at its null byte. No callback is given, so neither a
      // result nor a script error is reported here.
      webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, clientScriptWorld, nullptr,
                                          nullptr, nullptr, nullptr);
    }
    // Site windows get the script whatever state the main view is in.
    for (const auto& window : siteWindows_) window->runScript(script);
  });
}

void ShellWindow::onClosing(std::function<void(CloseEvent&)> hook) {
  std::lock_guard lock(mutex_);
  hooks_.push_back(std::move(hook));
}

void ShellWindow::onPageMessage(std::function<void(const std::string&)> handler) {
  std::lock_guard lock(mutex_);
  pageMessage_ = std::move(handler);
}

// The handler is copied under the lock and called after it is released, so it may call back into
// this window, for example setUrl(), without waiting on a lock its own thread holds.
// openInBrowser() and closeRequested() do the same.
void ShellWindow::deliverPageMessage(const std::string& message) {
  std::function<void(const std::string&)> handler;
  {
    std::lock_guard lock(mutex_);
    handler = pageMessage_;
  }
  if (handler) handler(message);
}

void ShellWindow::onOpenInBrowser(std::function<void(const std::string&)> handler) {
  std::lock_guard lock(mutex_);
  openInBrowser_ = std::move(handler);
}

void ShellWindow::openInBrowser(const std::string& url) {
  std::function<void(const std::string&)> handler;
  {
    std::lock_guard lock(mutex_);
    handler = openInBrowser_;
  }
  if (handler) handler(url);
}

// The hooks capture this, so a site window must not outlive its ShellWindow; the destructor clears
// both lists for that reason. pageScript reads lastScript_ when it is called, so a window gets the
// script current at that moment.
SiteWindow::Hooks ShellWindow::siteWindowHooks() {
  return SiteWindow::Hooks{
      .pageScript =
          [this] {
            std::lock_guard lock(mutex_);
            return lastScript_;
          },
      .pageMessage = [this](const std::string& message) { deliverPageMessage(message); },
      .openInBrowser = [this](const std::string& target) { openInBrowser(target); },
      .openSiteWindow = [this](const std::string& target) { openSiteWindow(target); },
      .warn = [this](const std::string& message,
                     const std::string& reason) { shell_.app.warn(message, reason); },
      .closed = [this](SiteWindow& window) { siteWindowClosed(window); }};
}

void ShellWindow::openSiteWindow(const std::string& url) {
  // A site window is made from the main view, so none opens before build() or after onDestroy().
  if (!view_) return;
  siteWindows_.push_back(
      std::make_unique<SiteWindow>(shell_, settings_, view_, url, siteWindowHooks()));
}

// Keeps to one Live TV window at a time: a second request brings the open one forward. It is owned
// by siteWindows_ like the other site windows, and siteWindowClosed() clears liveTv_ when it goes.
void ShellWindow::openLiveTvWindow() {
  if (liveTv_) {
    g_debug("Live TV window: already open, brought forward");
    liveTv_->present();
    return;
  }
  if (!view_ || settings_.liveTvUrl.empty()) return;
  g_debug("Live TV window opened");
  siteWindows_.push_back(std::make_unique<SiteWindow>(shell_, liveTvWindowSettings(settings_),
                                                      view_, settings_.liveTvUrl, siteWindowHooks(),
                                                      liveTvWindowOptions(shell_.appId)));
  // The pointer stays good when the vector grows, since the vector moves its unique_ptr elements
  // and not the windows they own.
  liveTv_ = siteWindows_.back().get();
}

bool ShellWindow::bringLiveTvForward() {
  bool brought = false;
  // brought is captured by reference, so this relies on ui.call() having run the lambda by the
  // time it returns; post() would not do here.
  shell_.ui.call([this, &brought] {
    if (!liveTv_) return;
    liveTv_->present();
    brought = true;
  });
  g_debug("Live TV picked: %s", brought ? "its small window brought forward"
                                        : "no small window open, the main window shows it");
  return brought;
}

void ShellWindow::siteWindowClosed(SiteWindow& window) {
  const auto it = std::find_if(siteWindows_.begin(), siteWindows_.end(),
                               [&](const auto& open) { return open.get() == &window; });
  // A window already moved to closedSiteWindows_ is not found, so a repeated report does nothing.
  if (it == siteWindows_.end()) return;
  if (&window == liveTv_) liveTv_ = nullptr;
  // Deleted on the next turn of the main loop, outside the signal that ended it.
  const bool scheduled = !closedSiteWindows_.empty();
  // The first window to wait adds the idle source, and later ones join it: if two close before the
  // loop turns, one callback deletes both.
  closedSiteWindows_.push_back(std::move(*it));
  siteWindows_.erase(it);
  if (scheduled) return;
  closedSource_ = SourceId(g_idle_add(
      +[](gpointer self) noexcept -> gboolean {
        auto* window = static_cast<ShellWindow*>(self);
        // Returning G_SOURCE_REMOVE makes GLib remove the source, so the id is given up first;
        // otherwise closedSource_ would later remove an id that is gone.
        window->closedSource_.release();
        window->closedSiteWindows_.clear();
        return G_SOURCE_REMOVE;
      },
      this));
}

// Builds the native side once; a second call returns at once while the window exists. Several
// callbacks made here use members that are set further down, so they look them up when they run,
// and those that can run early or after onDestroy() test for null.
void ShellWindow::build() {
  if (window_) return;
  std::string url;
  bool withSound = false;
  {
    std::lock_guard lock(mutex_);
    url = url_;
    withSound = urlWithSound_;
  }
  const auto target = resolveWindowUrl(url);
  if (!target) {
    // With no usable address there is nothing to show: the application is told, and window_ and
    // view_ stay null.
    shell_.app.fail();
    return;
  }
  WebKitWebContext* context =
      clientWebContext(shell_.appId, [this](const std::string& message, const std::string& reason) {
        shell_.app.warn(message, reason);
      });
  PageAlerts::grantSite(context, settings_.site);  // before the first view starts a web process

  // A site that does not parse gives a default Origin rather than stopping the build.
  const kv::rules::Origin siteOrigin =
      kv::rules::originOf(settings_.site).value_or(kv::rules::Origin{});
  // Neither alerts_ nor owner_ is set yet. The user-action callback needs no test for owner_,
  // because owner_ takes these downloads over just below.
  auto downloads = std::make_unique<Downloads>(
      siteOrigin,
      [this](std::string id, std::string title, std::string body) {
        if (alerts_) alerts_->postNotice(id, title, body);
      },
      [this] { return owner_->userAction().take(kDownloadAfterUser); });
  // The window's initial address is the site's: its origin is the one web content may stay on.
  owner_ = std::make_unique<PageOwner>(
      settings_.url, std::move(downloads),
      PageOwner::Hooks{
          .openInBrowser = [this](const std::string& url) { openInBrowser(url); },
          .openSiteWindow = [this](const std::string& url) { openSiteWindow(url); },
          .signInHosts = [this] { return ClientSettings::forApp(shell_.appId).signInHosts(); },
          .warn = [this](const std::string& message,
                         const std::string& reason) { shell_.app.warn(message, reason); },
          .pageMessage = [this](const std::string& message) { deliverPageMessage(message); },
          .showRecoveryPage =
              [this](const std::string& failingUri, const GError* error) {
                if (recovery_) recovery_->showOffline(failingUri, error);
              },
          .loadFailed =
              [this](kv::rules::FailedLoad answer) {
                if (recovery_) recovery_->loadFailed();
                if (answer != kv::rules::FailedLoad::errorPage) {
                  loadCancelled_ = true;  // the page shown stays, or the next load ends this
                  return;
                }
                // WebKit still reports the load as finished after a failure, so the flag is kept
                // for onLoadChanged(), which passes it to firstLoadEnded().
                loadFailed_ = true;
                if (recovery_) recovery_->errorPageShown();
              }});

  contentManager_.reset(webkit_user_content_manager_new());
  // The context and the content manager can be given to a view only while it is constructed, hence
  // g_object_new(). view_ is a plain pointer into the widget tree, so onDestroy() must clear it.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                       "user-content-manager", contentManager_.get(), nullptr));
  applyViewSettings(webkit_web_view_get_settings(view_), clientMemorySettings());
  // Set after applyViewSettings(), so this value stands whatever that call chose.
  webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(view_), FALSE);
  const auto& colour = settings_.background;
  // Colour parts run from 0 to 255 in the settings and from 0 to 1 in GDK: 51 becomes 0.2.
  const GdkRGBA background{colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0,
                           colour.alpha / 255.0};
  backdrop_ = std::make_unique<PageBackdrop>(view_, contentManager_.get(), background);
  spelling_ = std::make_unique<SpellChecking>(context, ClientSettings::forApp(shell_.appId));
  spelling_->startOnFirstKey(view_);
  alerts_ = std::make_unique<PageAlerts>(
      shell_, settings_.site, [this](const std::string& token) { presentFromNotification(token); });
  alerts_->attach(view_);
  // unread_ is made at the end of build(), so an offline report before then reaches the
  // application alone.
  recovery_ =
      std::make_unique<PageRecovery>(view_, [this](const std::optional<std::string>& since) {
        if (unread_) unread_->setOfflineSince(since);
        shell_.app.showOfflineSince(since);
      });
  // The bar and the watch refer to each other. The buttons look hangWatch_ up when clicked, so the
  // bar can be made first and is there when the watch first wants to show it.
  hangBar_ = std::make_unique<NotRespondingBar>(
      NotRespondingBar::Actions{[this] { hangWatch_->wait(); }, [this] { hangWatch_->reload(); }});
  hangWatch_ = std::make_unique<PageHangWatch>(
      view_, PageHangWatch::Hooks{
                 [this] { return window_ && gtk_widget_get_visible(window_) && !isHidden(); },
                 [this](bool shown) { hangBar_->setShown(shown); }});
  drops_ = std::make_unique<ViewDrops>();
  drops_->attach(view_);  // before the navigation policy: a drop has the first word
  // Connected before the load begins, so that its first event is seen and the flags start out
  // reset.
  signals_.push_back(
      connect(view_, "load-changed",
              [this](WebKitWebView* view, WebKitLoadEvent event) { onLoadChanged(view, event); }));
  owner_->attach(view_);
  // Loading starts first: the web and network processes come up while the window and its
  // menus are made. The window shows when this load ends, never before build() returns.
  owner_->clientLoads(*target, withSound);
  webkit_web_view_load_uri(view_, target->c_str());

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  auto* window = GTK_WINDOW(window_);
  gtk_window_set_title(window, settings_.title.c_str());
  gtk_window_set_role(window, settings_.name.c_str());
  gtk_widget_set_name(window_, settings_.name.c_str());
  if (settings_.width > 0 && settings_.height > 0)
    gtk_window_set_default_size(window, settings_.width, settings_.height);
  if (settings_.remember) {
    const kv::rules::WindowState saved = loadWindowState(windowStatePath(shell_.appId));
    restoreWindow(window, view_, saved, {settings_.minWidth, settings_.minHeight});
    // Kept for showNative(), which fits the size to the monitor just before the window first
    // appears.
    savedSize_ = saved.size;
    memory_ = std::make_unique<WindowState>(windowStatePath(shell_.appId), window, view_, saved);
  }
  if (settings_.minWidth > 0 || settings_.minHeight > 0) {
    GdkGeometry hints{};
    hints.min_width = settings_.minWidth;
    hints.min_height = settings_.minHeight;
    gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  if (shell_.icon) gtk_window_set_icon(window, shell_.icon.get());

  GtkAccelGroup* accelerators = gtk_accel_group_new();
  gtk_window_add_accel_group(window, accelerators);
  g_object_unref(accelerators);  // the window holds it now
  // Made before the menu bar, which receives a pointer to it for its find entries.
  findBar_ = std::make_unique<FindBar>(view_);
  // The sign-out action goes through setUrl(), so url_ returns to the start page as well. An empty
  // function for Live TV leaves its entry out.
  GtkWidget* menuBar = buildMenuBar(
      {window, view_, &shell_,
       [this] {
         // Help opens beside the site: the site's page stays as it is.
         g_debug("learn more: opened in the browser");
         (void)shell_.app.openInBrowser(kv::build::learnMoreUrl);
       },
       findBar_.get(), [this] { setUrl(settings_.url); }, spelling_.get(),
       settings_.liveTvUrl.empty() ? std::function<void()>{} : [this] { openLiveTvWindow(); }},
      accelerators);
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(column), menuBar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), findBar_->widget(), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), hangBar_->widget(), FALSE, FALSE, 0);
  // The view alone expands, so a bar that appears takes its height from the page and not from the
  // window.
  gtk_box_pack_start(GTK_BOX(column), GTK_WIDGET(view_), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window_), column);
  gtk_widget_show_all(column);  // the window itself shows when its first load ends
  // Without a watch the page counts as answering, and keys go to it first.
  pageKeys_ = std::make_unique<PageKeysFirst>(
      window, [this] { return !hangWatch_ || hangWatch_->answering(); });
  pointer_ = std::make_unique<PointerSteering>(view_);
  fullScreenBar_ = std::make_unique<FullScreenBar>(window, menuBar);

  owner_->attachWindow(window);
  unread_ = std::make_unique<UnreadWatch>(shell_, settings_.site, settings_.title);
  unread_->attach(view_, window);
  // True from this handler keeps the window; false lets GTK destroy it, which leads to
  // onDestroy().
  signals_.push_back(connect(window_, "delete-event",
                             [this](GtkWidget*, GdkEvent*) { return gboolean(onDeleteEvent()); }));
  signals_.push_back(connect(window_, "destroy", [this](GtkWidget*) { onDestroy(); }));
}

// Closes for good without asking the close hooks. The state is saved first because destroying the
// window runs onDestroy(), which drops memory_ and sets window_ to null; a second call then finds
// nothing to destroy.
void ShellWindow::destroyNative() {
  if (memory_) memory_->saveNow();
  liveTv_ = nullptr;
  siteWindows_.clear();                      // each writes its size as it goes
  if (window_) gtk_widget_destroy(window_);  // not a close request: no hook holds this up
}

// Brings back a window that the tray can no longer restore. One the user hid returns minimised,
// and is iconified before it is shown so that it does not open in full. One kept back after a
// failed first load is presented. Before that load ends nothing is done, as firstLoadEnded() will
// decide.
void ShellWindow::trayHostLost() {
  if (!window_ || gtk_widget_get_visible(window_)) return;
  if (isHidden()) {
    gtk_window_iconify(GTK_WINDOW(window_));
    showNative();
  } else if (firstLoadEnded_) {
    present();
  }
}

// Unlike focusWithToken(), this undoes a hide: choosing a notification asks for the window. The
// token is set before present(), so that the request to come forward carries it.
void ShellWindow::presentFromNotification(const std::string& activationToken) {
  {
    std::lock_guard lock(mutex_);
    hidden_ = false;
  }
  if (!window_) return;
  if (!activationToken.empty())
    gtk_window_set_startup_id(GTK_WINDOW(window_), activationToken.c_str());
  gtk_window_deiconify(GTK_WINDOW(window_));
  present();
}

// Needs view_ and owner_, so callers check the view first. An address that does not resolve is
// ignored and the current page stays. owner_ is told of the load before WebKit starts it, as in
// build().
void ShellWindow::load(const std::string& url, bool withSound) {
  // Only the first address can be a fault: later ones come from the same site base.
  if (const auto target = resolveWindowUrl(url)) {
    owner_->clientLoads(*target, withSound);
    webkit_web_view_load_uri(view_, target->c_str());
  }
}

void ShellWindow::showNative() {
  if (!shownBefore_) {
    shownBefore_ = true;
    // Known only now: the monitor, and whether GTK draws the title bar itself.
    if (settings_.width > 0 && settings_.height > 0) {
      // A remembered size wins over the configured one: with 1200 by 800 in the settings and 1000
      // by 700 saved, 1000 by 700 is fitted. This happens once, so later shows keep the size the
      // user has given the window.
      const auto wanted = savedSize_.value_or(kv::rules::Size{settings_.width, settings_.height});
      fitFirstSize(GTK_WINDOW(window_), wanted.width, wanted.height, settings_.minWidth,
                   settings_.minHeight);
    }
  }
  gtk_widget_show(window_);
}

void ShellWindow::present() {
  showNative();
  gtk_window_present(GTK_WINDOW(window_));
}

// Tells what was last asked for, not what is on screen: a window minimised by hide() for want of a
// tray is hidden in this sense too.
bool ShellWindow::isHidden() {
  std::lock_guard lock(mutex_);
  return hidden_;
}

void ShellWindow::firstLoadEnded(bool failed) {
  firstLoadEnded_ = true;
  // A failed first load leaves the window for the tray to bring back, unless there is none.
  if (failed && shell_.canHideToTray()) return;
  // A hide() made while the page was loading still holds.
  if (!isHidden()) present();
}

// True means the window stays. Hooks run in the order they were added, and the first to cancel
// ends the round, so later ones are not asked. They run on a copy without the lock, so a hook may
// call hide(), which takes mutex_ itself.
bool ShellWindow::closeRequested() {
  std::vector<std::function<void(CloseEvent&)>> hooks;
  {
    std::lock_guard lock(mutex_);
    hooks = hooks_;
  }
  CloseEvent event;
  for (const auto& hook : hooks) {
    hook(event);
    if (event.cancelled()) return true;
  }
  return false;
}

// Catches here because an exception must not pass through GTK's C code, which called this handler.
bool ShellWindow::onDeleteEvent() {
  try {
    return closeRequested();
  } catch (...) {
    logCaught(G_LOG_DOMAIN, "a close hook");
    g_debug("close kept: a hook failed");
    return true;  // a hook that failed keeps the window rather than losing it
  }
}

// Drops the helpers that work on the view or window before clearing the pointers. From then on
// setUrl() just stores its address, and a later show() builds a new window while shell_.ui is
// open.
void ShellWindow::onDestroy() {
  if (owner_) owner_->windowClosed();
  memory_.reset();
  hangWatch_.reset();
  recovery_.reset();
  backdrop_.reset();
  window_ = nullptr;
  view_ = nullptr;
}

// A load starts, commits and finishes, in that order, and the finish also follows a failure. The
// start clears the flags that the loadFailed hook may set, so at the finish they describe this
// load.
void ShellWindow::onLoadChanged(WebKitWebView* view, WebKitLoadEvent event) {
  if (event == WEBKIT_LOAD_STARTED) {
    loadFailed_ = false;
    loadCancelled_ = false;
    if (recovery_) recovery_->loadStarted();
    return;
  }
  // From the commit on there is a document of the site, so runScript() may act on the view
  // directly without waiting for the finish.
  if (event == WEBKIT_LOAD_COMMITTED) hasDocument_ = true;
  if (event != WEBKIT_LOAD_FINISHED) return;
  hasDocument_ = true;
  if (recovery_) recovery_->loadFinished();
  std::string script;
  // The script is meant for the site, so it is withheld from the page that recovery_ shows in its
  // place.
  if (!(recovery_ && recovery_->showsOwnPage())) {
    std::lock_guard lock(mutex_);
    script = lastScript_;
  }
  // A fresh document is decorated at once, not at the next scheduled run.
  if (!script.empty()) {
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, clientScriptWorld, nullptr,
                                        nullptr, nullptr, nullptr);
  }
  // A load cut short by the next one is not the end of the first load.
  if (!firstLoadEnded_ && !loadCancelled_) firstLoadEnded(loadFailed_);
}

}  // namespace kv::desktop::gtk
