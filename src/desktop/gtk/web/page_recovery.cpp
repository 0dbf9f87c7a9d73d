#include "desktop/gtk/web/page_recovery.hpp"

#include "build_config.hpp"

#include <chrono>
#include <string_view>

namespace kv::desktop::gtk {

namespace {

using std::chrono::milliseconds;

constexpr milliseconds crashReloadDelay{1000};

// Failures of the network itself, worth trying again later; not a refused policy, a
// cancelled load, a missing file or a scheme WebKit does not know.
bool isNetworkFailure(const GError* error) {
  if (!error) return false;
  if (error->domain == G_RESOLVER_ERROR) return true;
  if (error->domain == G_IO_ERROR) return error->code != G_IO_ERROR_CANCELLED;
  if (error->domain == WEBKIT_NETWORK_ERROR) {
    return error->code == WEBKIT_NETWORK_ERROR_FAILED ||
           error->code == WEBKIT_NETWORK_ERROR_TRANSPORT;
  }
  return false;
}

bool isWebAddress(std::string_view uri) {
  return uri.starts_with("http://") || uri.starts_with("https://");
}

std::string escapeHtml(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&#39;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

// A page of our own: inline style, no script, nothing from the network. The button is a
// plain link to the address the page stands in for, so it works whatever else fails.
std::string ownPage(std::string_view heading, std::string_view text, std::string_view button,
                    std::string_view uri) {
  return R"(<!doctype html><html lang="en"><head><meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'">
<title>)" + escapeHtml(kv::build::appName) + R"(</title><style>
html{background:#111b21;color:#e9edef;font:16px/1.5 system-ui,sans-serif;height:100%}
body{margin:0;display:flex;align-items:center;justify-content:center;min-height:100%}
main{max-width:28em;padding:2em;text-align:center}h1{font-size:1.4em;font-weight:600}
p{color:#aebac1}a{display:inline-block;margin-top:1em;padding:.55em 1.6em;border-radius:6px;
background:#d89b2b;color:#111b21;text-decoration:none;font-weight:600}
</style></head><body><main id="kv-recovery"><h1>)" +
         escapeHtml(heading) + "</h1><p>" + escapeHtml(text) + "</p><a id=\"kv-retry\" href=\"" +
         escapeHtml(uri) + "\">" + escapeHtml(button) + "</a></main></body></html>";
}

}  // namespace

PageRecovery::PageRecovery(WebKitWebView* view)
    : view_(view), cancellable_(g_cancellable_new()) {
  signals_.push_back(
      connectSignal(view_, "web-process-terminated", onWebProcessTerminated, this));
  signals_.push_back(connectSignal(g_network_monitor_get_default(), "network-changed",
                                   onNetworkChanged, this));
  g_bus_get(G_BUS_TYPE_SYSTEM, cancellable_.get(), onSystemBus, this);
}

PageRecovery::~PageRecovery() {
  g_cancellable_cancel(cancellable_.get());
  if (systemBus_ && sleepSubscription_)
    g_dbus_connection_signal_unsubscribe(systemBus_.get(), sleepSubscription_);
}

void PageRecovery::loadStarted() {
  if (ownLoadPending_) {
    ownLoadPending_ = false;
    shown_ = pending_;
    return;
  }
  // A load of the site (ours again, the user's or the page's own) takes over from any
  // scheduled one.
  shown_ = Shown::site;
  timer_.reset();
}

void PageRecovery::loadFinished() {
  if (shown_ == Shown::site) networkFailures_ = 0;
}

bool PageRecovery::loadFailed(const gchar* failingUri, const GError* error) {
  const std::string uri = failingUri ? failingUri : "";
  if (!isNetworkFailure(error) || !isWebAddress(uri)) {
    if (!g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED))
      shown_ = Shown::webKitError;
    return false;
  }
  ++networkFailures_;
  showOwnPage(Shown::offline, uri);
  retryAfter(kv::rules::offlineRetryDelay(networkFailures_));
  return true;
}

void PageRecovery::showOwnPage(Shown kind, const std::string& uri) {
  failedUri_ = uri;
  const std::string html =
      kind == Shown::offline
          ? ownPage("The site cannot be reached",
                    std::string(kv::build::appName) +
                        " tries again by itself, at once when the network comes back.",
                    "Retry", uri)
          : ownPage("The page stopped unexpectedly",
                    std::string("It stopped several times in a minute, so ") +
                        kv::build::appName + " waits for you.",
                    "Reload", uri);
  pending_ = kind;
  ownLoadPending_ = true;
  // Standing in for uri keeps the view's address, so Reload asks for the site again.
  webkit_web_view_load_alternate_html(view_, html.c_str(), uri.c_str(), nullptr);
}

void PageRecovery::retryAfter(milliseconds delay) {
  timer_ = SourceId(g_timeout_add(
      static_cast<guint>(delay.count()),
      +[](gpointer self) noexcept -> gboolean {
        auto* recovery = static_cast<PageRecovery*>(self);
        // The source ends with this call; forget its id so nothing removes it again.
        (void)recovery->timer_.release();
        recovery->loadAgain();
        return G_SOURCE_REMOVE;
      },
      this));
}

void PageRecovery::loadAgain() {
  timer_.reset();
  if (showsOwnPage() && isWebAddress(failedUri_)) {
    webkit_web_view_load_uri(view_, failedUri_.c_str());
  } else {
    webkit_web_view_reload(view_);
  }
}

void PageRecovery::onWebProcessTerminated(WebKitWebView* view,
                                          WebKitWebProcessTerminationReason reason,
                                          gpointer self) noexcept {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;  // we asked for it
  auto* recovery = static_cast<PageRecovery*>(self);
  try {
    const gchar* shown = webkit_web_view_get_uri(view);
    const std::string uri = shown ? shown : recovery->failedUri_;
    if (recovery->restarts_.take(kv::rules::CrashRestarts::Clock::now())) {
      recovery->retryAfter(crashReloadDelay);
    } else if (isWebAddress(uri)) {
      recovery->timer_.reset();
      recovery->showOwnPage(Shown::stopped, uri);
    }
  } catch (...) {
  }
}

void PageRecovery::onNetworkChanged(GNetworkMonitor*, gboolean available, gpointer self) noexcept {
  auto* recovery = static_cast<PageRecovery*>(self);
  if (available && recovery->shown_ == Shown::offline) recovery->loadAgain();
}

void PageRecovery::onSystemBus(GObject*, GAsyncResult* result, gpointer self) noexcept {
  GObjectPtr<GDBusConnection> bus(g_bus_get_finish(result, nullptr));
  // Cancelled (the recovery is gone) or no system bus: nothing to follow.
  if (!bus) return;
  auto* recovery = static_cast<PageRecovery*>(self);
  if (g_cancellable_is_cancelled(recovery->cancellable_.get())) return;
  recovery->sleepSubscription_ = g_dbus_connection_signal_subscribe(
      bus.get(), "org.freedesktop.login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
      "/org/freedesktop/login1", nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onPrepareForSleep, recovery,
      nullptr);
  recovery->systemBus_ = std::move(bus);
}

void PageRecovery::onPrepareForSleep(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                     const gchar*, GVariant* parameters, gpointer self) noexcept {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
  gboolean goingToSleep = TRUE;
  g_variant_get(parameters, "(b)", &goingToSleep);
  auto* recovery = static_cast<PageRecovery*>(self);
  // Awake again: whatever failed before the sleep may well work now.
  if (!goingToSleep && recovery->shown_ != Shown::site) recovery->loadAgain();
}

}  // namespace kv::desktop::gtk
