#pragma once
#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "desktop/gtk/glib/glib_ptr.hpp"
#include "rules/page_recovery.hpp"

namespace kv::desktop::gtk {

// Keeps a window from sitting blank or stuck on an error:
// - the web process ends unexpectedly: the page comes back after 1 s, at most 3 times a
//   minute; past that a page of our own with a Reload button;
// - a load fails for a network reason: a page of our own with a Retry button instead of
//   WebKit's, and the page loads again as soon as the network comes back (however GLib's
//   monitor says so), else after a back-off (5 s, doubling, at most 5 min; a retry falls
//   due while there is no network at all is not spent); the back-off starts again only
//   when a page has loaded;
// - while the site cannot be reached, the hook hears since when ("10:32"), and nullopt
//   once a page has loaded again;
// - the machine wakes from suspend (logind, where there is a system bus): a page showing an
//   error loads again.
// Our own pages hold no network content; the page script is not run in them. UI thread only.
class PageRecovery final {
 public:
  // The clock time the site was first missed, or nullopt when it is reached again.
  using OfflineHook = std::function<void(const std::optional<std::string>& since)>;

  PageRecovery(WebKitWebView* view, OfflineHook offline);
  PageRecovery(const PageRecovery&) = delete;
  PageRecovery& operator=(const PageRecovery&) = delete;
  PageRecovery(PageRecovery&&) = delete;
  PageRecovery& operator=(PageRecovery&&) = delete;
  ~PageRecovery();

  // From the view's load signals, in the order WebKit gives them.
  void loadStarted();
  void loadFinished();
  // The network failed the load of the web page at uri: our page stands in for WebKit's.
  void showOffline(const std::string& uri, const GError* error);
  // A failed load left WebKit's error page in the view.
  void errorPageShown() noexcept { shown_ = Shown::webKitError; }
  // The load under way failed, whatever is shown for it: its end is no page of the site loaded.
  void loadFailed() noexcept { loadFailedNow_ = true; }

  // The view shows one of our own pages (offline or stopped), not the site.
  bool showsOwnPage() const noexcept {
    return shown_ == Shown::offline || shown_ == Shown::stopped;
  }

 private:
  enum class Shown { site, webKitError, offline, stopped };

  void onWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason);
  static void onSystemBus(GObject*, GAsyncResult* result, gpointer self) noexcept;
  static void onPrepareForSleep(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                const gchar*, GVariant* parameters, gpointer self) noexcept;

  void onNetworkChanged();
  void siteLoaded();
  void showOwnPage(Shown kind, const std::string& uri);
  void retryAfter(std::chrono::milliseconds delay);
  void loadAgain();

  WebKitWebView* view_;
  OfflineHook offline_;
  std::optional<std::string> offlineSince_;
  bool loadFailedNow_ = false;  // the load under way failed (its end is no page loaded)
  Shown shown_ = Shown::site;
  Shown pending_ = Shown::site;  // what the next load to start is, when it is ours
  bool ownLoadPending_ = false;
  std::string failedUri_;         // what our page stands in for
  unsigned networkFailures_ = 0;  // in a row
  kv::rules::CrashRestarts restarts_;
  SourceId timer_;
  SourceId networkCheck_;  // the monitor's signals for one change, answered once
  std::vector<SignalConnection> signals_;
  GObjectPtr<GCancellable> cancellable_;
  GObjectPtr<GDBusConnection> systemBus_;
  guint sleepSubscription_ = 0;
};

}  // namespace kv::desktop::gtk
