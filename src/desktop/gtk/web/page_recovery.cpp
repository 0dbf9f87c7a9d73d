#define G_LOG_DOMAIN "kv-web-page-recovery"
#include "desktop/gtk/web/page_recovery.hpp"

#include <chrono>
#include <cstddef>
#include <string_view>
#include <utility>

#include "build_config.hpp"
#include "desktop/gtk/glib/signal.hpp"
#include "rules/live_status.hpp"
#include "text/translate.hpp"

// The pages beside this file, compiled in.
extern const unsigned char kv_offline_html[];
extern const std::size_t kv_offline_html_size;
extern const unsigned char kv_crash_html[];
extern const std::size_t kv_crash_html_size;
extern const unsigned char kv_own_page_html[];
extern const std::size_t kv_own_page_html_size;

namespace kv::desktop::gtk {

namespace {

using std::chrono::milliseconds;

constexpr milliseconds crashReloadDelay{1000};

bool isWebAddress(std::string_view uri) {
  return uri.starts_with("http://") || uri.starts_with("https://");
}

std::string escapeHtml(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string_view embedded(const unsigned char* bytes, std::size_t size) {
  return {reinterpret_cast<const char*>(bytes), size};
}

// The English sentences of the offline and crash pages, each put in the user's language.
std::string translatedBody(std::string_view body) {
  static constexpr const char* sentences[] = {
      "The site cannot be reached",
      "{{app}} tries again by itself, at once when the network comes back.",
      "Retry",
      "The page stopped unexpectedly",
      "It stopped several times in a minute, so {{app}} waits for you.",
      "Reload",
  };
  std::string html(body);
  for (const char* english : sentences) {
    // Between the tags that hold it: "Reload" is never taken from inside another sentence.
    std::string marked(1, '>');
    marked.append(english).push_back('<');
    std::string shown(1, '>');
    shown.append(escapeHtml(kv::text::tr(english))).push_back('<');
    if (const auto at = html.find(marked); at != std::string::npos)
      html.replace(at, marked.size(), shown);
  }
  return html;
}

// One of our own pages: its body in the frame, in the user's language, the app's name and the
// address it stands in for filled in.
std::string ownPage(std::string_view body, std::string_view uri) {
  std::string html(embedded(kv_own_page_html, kv_own_page_html_size));
  const std::pair<std::string_view, std::string> fields[] = {
      {"{{body}}", translatedBody(body)},
      {"{{app}}", escapeHtml(kv::build::appName)},
      {"{{address}}", escapeHtml(uri)}};
  for (const auto& [name, value] : fields) {
    for (auto at = html.find(name); at != std::string::npos;
         at = html.find(name, at + value.size()))
      html.replace(at, name.size(), value);
  }
  return html;
}

}  // namespace

PageRecovery::PageRecovery(WebKitWebView* view, OfflineHook offline)
    : view_(view), offline_(std::move(offline)), cancellable_(g_cancellable_new()) {
  signals_.push_back(connect(view_, "web-process-terminated",
                             [this](WebKitWebView* view, WebKitWebProcessTerminationReason reason) {
                               onWebProcessTerminated(view, reason);
                             }));
  // GLib's monitors announce the network differently: the netlink one with network-changed,
  // the NetworkManager one only by notifying network-available. Both are followed; one
  // change that brings both is answered once.
  GNetworkMonitor* monitor = g_network_monitor_get_default();
  signals_.push_back(connect(monitor, "network-changed",
                             [this](GNetworkMonitor*, gboolean) { onNetworkChanged(); }));
  signals_.push_back(connect(monitor, "notify::network-available",
                             [this](GNetworkMonitor*, GParamSpec*) { onNetworkChanged(); }));
  g_bus_get(G_BUS_TYPE_SYSTEM, cancellable_.get(), onSystemBus, this);
}

PageRecovery::~PageRecovery() {
  g_cancellable_cancel(cancellable_.get());
  if (systemBus_ && sleepSubscription_)
    g_dbus_connection_signal_unsubscribe(systemBus_.get(), sleepSubscription_);
}

void PageRecovery::loadStarted() {
  loadFailedNow_ = false;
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
  // The end of a failed load comes before our offline page's load starts: only a load that
  // ended well is a page of the site.
  if (shown_ == Shown::site && !loadFailedNow_ && !ownLoadPending_) siteLoaded();
}

void PageRecovery::siteLoaded() {
  networkFailures_ = 0;
  if (!offlineSince_) return;
  g_debug("live again: a page loaded, offline since %s", offlineSince_->c_str());
  offlineSince_.reset();
  if (offline_) offline_(offlineSince_);
}

void PageRecovery::onNetworkChanged() {
  if (networkCheck_) return;
  networkCheck_ = SourceId(g_idle_add(
      +[](gpointer self) noexcept -> gboolean {
        auto* recovery = static_cast<PageRecovery*>(self);
        (void)recovery->networkCheck_.release();
        const bool available =
            g_network_monitor_get_network_available(g_network_monitor_get_default());
        if (available && recovery->shown_ == Shown::offline) {
          g_debug("page reloaded: the network is back");
          recovery->loadAgain();
        } else {
          g_debug("network changed: %s, nothing to reload",
                  available ? "available" : "not available");
        }
        return G_SOURCE_REMOVE;
      },
      this));
}

void PageRecovery::showOffline(const std::string& uri, const GError* error) {
  loadFailedNow_ = true;
  ++networkFailures_;
  const auto delay = kv::rules::offlineRetryDelay(networkFailures_);
  g_debug("offline page shown: a network failure (%s), failure %u in a row, retry in %lld s",
          error && error->message ? error->message : "no message", networkFailures_,
          static_cast<long long>(delay.count()));
  if (!offlineSince_) {
    const GDateTimePtr now(g_date_time_new_now_local());
    offlineSince_ =
        kv::rules::clockTime(g_date_time_get_hour(now.get()), g_date_time_get_minute(now.get()));
    g_debug("offline since %s: the site cannot be reached", offlineSince_->c_str());
    if (offline_) offline_(offlineSince_);
  }
  showOwnPage(Shown::offline, uri);
  retryAfter(delay);
}

void PageRecovery::showOwnPage(Shown kind, const std::string& uri) {
  failedUri_ = uri;
  const std::string html = kind == Shown::offline
                               ? ownPage(embedded(kv_offline_html, kv_offline_html_size), uri)
                               : ownPage(embedded(kv_crash_html, kv_crash_html_size), uri);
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
        if (recovery->shown_ == Shown::offline &&
            !g_network_monitor_get_network_available(g_network_monitor_get_default())) {
          // Bound to fail: the network's return reloads at once, and the back-off does not
          // move on. Looked at again after the same wait, in case the monitor is wrong.
          const auto delay = kv::rules::offlineRetryDelay(recovery->networkFailures_);
          g_debug("retry not spent: no network; looked at again in %lld s",
                  static_cast<long long>(delay.count()));
          recovery->retryAfter(delay);
          return G_SOURCE_REMOVE;
        }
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
                                          WebKitWebProcessTerminationReason reason) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;  // we asked for it
  const gchar* shown = webkit_web_view_get_uri(view);
  const std::string uri = shown ? shown : failedUri_;
  if (restarts_.take(kv::rules::CrashRestarts::Clock::now())) {
    g_debug("page reloaded: the web process ended (%s)",
            reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "over its memory limit");
    retryAfter(crashReloadDelay);
  } else if (isWebAddress(uri)) {
    g_debug("stopped page shown: the web process ended too often to reload");
    timer_.reset();
    showOwnPage(Shown::stopped, uri);
  }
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
  if (!goingToSleep && recovery->shown_ != Shown::site) {
    g_debug("page reloaded: the machine woke from sleep");
    recovery->loadAgain();
  }
}

}  // namespace kv::desktop::gtk
