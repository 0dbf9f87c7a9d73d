// Builds a second top-level window around a web view related to the main one and keeps it until
// its page, the user or its owner ends it. The constructor wires the view's helpers, starts the
// load, then makes, sizes and presents the GTK window. From then on signals drive it: load events
// run the page script and title changes rename the window. Closing by page or user saves the state
// and ends in the destroy handler, which clears window_ and view_; later calls test those pointers
// or memory_ and do nothing.
#define G_LOG_DOMAIN "kv-window-site-window"
#include "desktop/gtk/window/site_window.hpp"

#include <chrono>

#include "desktop/gtk/base/client_settings.hpp"
#include "desktop/gtk/glib/caught.hpp"
#include "desktop/gtk/glib/signal.hpp"
#include "desktop/gtk/web/downloads.hpp"
#include "desktop/gtk/web/web_context.hpp"
#include "desktop/gtk/window/activation.hpp"
#include "desktop/gtk/window/first_size.hpp"
#include "rules/origin.hpp"

namespace kv::desktop::gtk {

namespace {

// The same limit as the main window's.
constexpr auto kDownloadAfterUser = std::chrono::seconds(5);

}  // namespace

std::string siteWindowStatePath(const std::string& appId) {
  return std::string(g_get_user_state_dir()) + "/" + appId + "/site-window.ini";
}

SiteWindow::SiteWindow(ShellContext& shell, const WindowSettings& settings, WebKitWebView* mainView,
                       const std::string& url, Hooks hooks, Options options)
    : shell_(shell), title_(settings.title), hooks_(std::move(hooks)) {
  const std::string statePath =
      options.statePath.empty() ? siteWindowStatePath(shell_.appId) : options.statePath;
  // A site setting that gives no origin falls back to an empty Origin rather than stopping the
  // window from opening.
  const kv::rules::Origin site = kv::rules::originOf(settings.site).value_or(kv::rules::Origin{});
  // A content manager of its own: the page owner opens the client's channel on it.
  contentManager_.reset(webkit_user_content_manager_new());
  // Related to the main view: the same web context and, where the engine allows, the same
  // web process; the same settings object.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", mainView, "settings",
                                       webkit_web_view_get_settings(mainView),
                                       "user-content-manager", contentManager_.get(), nullptr));
  const auto& colour = settings.background;
  // GdkRGBA wants channels from 0 to 1, so a stored 51 becomes 0.2 and 255 becomes 1.
  const GdkRGBA background{colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0,
                           colour.alpha / 255.0};
  webkit_web_view_set_background_color(view_, &background);

  alerts_ = std::make_unique<PageAlerts>(shell_, settings.site,
                                         [this](const std::string& token) { present(token); });
  alerts_->attach(view_);
  drops_ = std::make_unique<ViewDrops>();
  drops_->attach(view_);  // before the navigation policy: a drop has the first word
  // Both callbacks go through this when they are called, not now: owner_ is still null here, and
  // it is about to take the downloads object over.
  auto downloads = std::make_unique<Downloads>(
      site,
      [this](std::string id, std::string title, std::string body) {
        if (alerts_) alerts_->postNotice(id, title, body);
      },
      [this] { return owner_->userAction().take(kDownloadAfterUser); });
  owner_ = std::make_unique<PageOwner>(
      settings.url, std::move(downloads),
      PageOwner::Hooks{
          .openInBrowser = hooks_.openInBrowser,
          .openSiteWindow = hooks_.openSiteWindow,
          .signInHosts = [this] { return ClientSettings::forApp(shell_.appId).signInHosts(); },
          .warn = hooks_.warn,
          .pageMessage = hooks_.pageMessage,
          .showRecoveryPage = {},
          .loadFailed = {}});
  signals_.push_back(connect(view_, "load-changed", [this](WebKitWebView*, WebKitLoadEvent event) {
    loadChanged(event);
  }));
  signals_.push_back(
      connect(view_, "notify::title", [this](WebKitWebView*, GParamSpec*) { titleChanged(); }));
  // The owner is attached and told of the URL before the load starts, so that it is in place for
  // the first navigation.
  owner_->attach(view_);
  owner_->clientLoads(url, options.withSound);
  // The load starts before window_ exists, which is why titleChanged tests for it.
  webkit_web_view_load_uri(view_, url.c_str());

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  auto* window = GTK_WINDOW(window_);
  gtk_window_set_title(window, title_.c_str());
  gtk_window_set_role(window, options.role);
  // Where the desktop lets a program ask (X11); Wayland leaves it to the window menu.
  if (options.keepAbove) gtk_window_set_keep_above(window, TRUE);
  if (shell_.icon) gtk_window_set_icon(window, shell_.icon.get());
  const kv::rules::Size minSize{settings.minWidth, settings.minHeight};
  const kv::rules::WindowState saved = loadWindowState(statePath);
  restoreWindow(window, view_, saved, minSize);
  // One side is enough to set the hint; a side left at 0 then sets no lower limit of its own.
  if (minSize.width > 0 || minSize.height > 0) {
    GdkGeometry hints{};
    hints.min_width = minSize.width;
    hints.min_height = minSize.height;
    gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  gtk_widget_show(GTK_WIDGET(view_));
  // The remembered size wins over the settings: with 900x700 saved and 1200x800 configured,
  // 900x700 is fitted to the screen.
  const auto wanted = saved.size.value_or(kv::rules::Size{settings.width, settings.height});
  if (wanted.width > 0 && wanted.height > 0)
    fitFirstSize(window, wanted.width, wanted.height, minSize.width, minSize.height);
  // Made after restoreWindow, since setting the stored zoom level would otherwise count as a
  // change and schedule a save.
  memory_ = std::make_unique<WindowState>(statePath, window, view_, saved);
  owner_->attachWindow(window);

  // Closing ends it: only the main window hides.
  signals_.push_back(connect(view_, "close", [this](WebKitWebView*) {
    g_debug("window of the site closed by its page");
    // Saved before the destroy, whose handler drops memory_; after that saveState does nothing.
    saveState();
    if (window_) gtk_widget_destroy(window_);
  }));
  signals_.push_back(connect(window_, "delete-event", [this](GtkWidget*, GdkEvent*) {
    g_debug("window of the site closed by the user");
    saveState();
    // FALSE lets GTK go on to its default, which destroys the window and so runs the handler
    // below.
    return gboolean(FALSE);
  }));
  // The pointers are cleared before the closed hook runs, so a runScript or present made from
  // inside it does nothing. The hook comes last, and no exception from it may unwind through GTK's
  // C code.
  signals_.push_back(connect(window_, "destroy", [this](GtkWidget*) {
    owner_->windowClosed();
    memory_.reset();
    window_ = nullptr;
    view_ = nullptr;
    try {
      if (hooks_.closed) hooks_.closed(*this);
    } catch (...) {
      logCaught(G_LOG_DOMAIN, "ending a window of the site");
    }
  }));
  gtk_window_present(window);
}

// The signals go first, so destroying the window here does not call the closed hook on an object
// that is being deleted. The steps of the destroy handler are therefore repeated by hand, with the
// save before memory_ goes. After an ordinary close window_ is null and nothing is left to do.
SiteWindow::~SiteWindow() {
  signals_.clear();
  if (window_) {
    saveState();
    owner_->windowClosed();
    memory_.reset();
    gtk_widget_destroy(window_);
  }
}

void SiteWindow::saveState() {
  if (memory_) memory_->saveNow();
}

void SiteWindow::present(const std::string& activationToken) {
  if (!window_) return;
  gtk_window_deiconify(GTK_WINDOW(window_));
  presentWithActivation(GTK_WINDOW(window_), activationToken);
}

void SiteWindow::runScript(const std::string& script) {
  // A script that comes before the first document is dropped, not queued; loadChanged asks the
  // hook for the current one when the load finishes.
  if (view_ && hasDocument_ && !script.empty()) {
    webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, clientScriptWorld, nullptr,
                                        nullptr, nullptr, nullptr);
  }
}

// From the commit on, runScript works on the new document, and at the finish the hook's script
// runs as well. One document can thus get the script twice. WebKit reports a finish after a failed
// load too.
void SiteWindow::loadChanged(WebKitLoadEvent event) {
  if (event == WEBKIT_LOAD_COMMITTED) hasDocument_ = true;
  if (event != WEBKIT_LOAD_FINISHED) return;
  hasDocument_ = true;
  // A fresh document is decorated at once, as the main window's is.
  if (hooks_.pageScript) runScript(hooks_.pageScript());
}

void SiteWindow::titleChanged() {
  if (!window_ || !view_) return;
  const gchar* title = webkit_web_view_get_title(view_);
  // A page with no title or an empty one gets the title from the settings.
  gtk_window_set_title(GTK_WINDOW(window_), title && *title ? title : title_.c_str());
}

}  // namespace kv::desktop::gtk
