#pragma once
#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <string>
#include <vector>

#include "desktop/gtk/glib/glib_ptr.hpp"
#include "rules/page_recovery.hpp"

namespace kv::desktop::gtk {

// Keeps a window from sitting blank or stuck on an error:
// - the web process ends unexpectedly: the page comes back after 1 s, at most 3 times a
//   minute; past that a page of our own with a Reload button;
// - a load fails for a network reason: a page of our own with a Retry button instead of
//   WebKit's, and the page loads again as soon as the network comes back, else after a
//   back-off (5 s, doubling, at most 5 min);
// - the machine wakes from suspend (logind, where there is a system bus): a page showing an
//   error loads again.
// Our own pages hold no network content; the page script is not run in them. UI thread only.
class PageRecovery final {
 public:
  explicit PageRecovery(WebKitWebView* view);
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

  void showOwnPage(Shown kind, const std::string& uri);
  void retryAfter(std::chrono::milliseconds delay);
  void loadAgain();

  WebKitWebView* view_;
  Shown shown_ = Shown::site;
  Shown pending_ = Shown::site;  // what the next load to start is, when it is ours
  bool ownLoadPending_ = false;
  std::string failedUri_;         // what our page stands in for
  unsigned networkFailures_ = 0;  // in a row
  kv::rules::CrashRestarts restarts_;
  SourceId timer_;
  std::vector<SignalConnection> signals_;
  GObjectPtr<GCancellable> cancellable_;
  GObjectPtr<GDBusConnection> systemBus_;
  guint sleepSubscription_ = 0;
};

}  // namespace kv::desktop::gtk
