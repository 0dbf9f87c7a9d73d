#pragma once
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "desktop/gtk/base/shell_context.hpp"
#include "desktop/gtk/glib/glib_ptr.hpp"
#include "rules/alert_flood.hpp"

namespace kv::desktop::gtk {

// The site's notifications (the page's Notification API) on the desktop, for one web view:
// granted to the site's own origin from the start and to nobody else, posted through the
// shell's notification service with safe text, one bubble per tag, held back by Do Not
// Disturb and the flood limit. A click on a bubble brings the window up and fires the
// page's onclick; the server's close reaches the page as onclose; the page's close()
// takes the bubble away. A page that goes away (a navigation, a reload) leaves its
// bubbles on the desktop: WebKit closes them with the page, but the news they bring
// still stands; a click on one then only brings the window up. UI thread only.
class PageAlerts final {
 public:
  // present shows and focuses the window, with the activation token of the click.
  PageAlerts(ShellContext& shell, std::string site,
             std::function<void(const std::string& activationToken)> present);
  PageAlerts(const PageAlerts&) = delete;
  PageAlerts& operator=(const PageAlerts&) = delete;
  ~PageAlerts();

  // Grants the site's origin in context before any web process starts (then the page's
  // Notification.permission reads "granted" at once and nobody is ever asked).
  static void grantSite(WebKitWebContext* context, const std::string& site);

  void attach(WebKitWebView* view);
  // A notice of the client's own about what the page did (a download saved, failed or
  // cancelled): the same way to the desktop as the page's own, the same flood limit and
  // Do Not Disturb; a click brings the window up.
  void postNotice(const std::string& id, const std::string& title, const std::string& body);

 private:
  struct Shown {
    GObjectPtr<WebKitNotification> notification;
    SignalConnection closed;
    bool closedByServer = false;
    unsigned loadsAtShow = 0;  // which document of the view it came from
    std::uint64_t order = 0;   // when it was shown, to forget the oldest first
  };

  static gboolean onWithdrawDue(gpointer) noexcept;
  static gboolean onSummaryDue(gpointer) noexcept;

  void show(WebKitNotification* notification);
  void pageClosed(WebKitNotification* notification);
  void clicked(const std::string& id, const std::string& token);
  void serverClosed(const std::string& id);
  void scheduleSummary();
  void postSummary();

  ShellContext& shell_;
  const std::string site_;
  const std::function<void(const std::string&)> present_;
  WebKitWebView* view_ = nullptr;
  unsigned loads_ = 0;  // loads the view has started
  std::uint64_t shownCount_ = 0;
  std::vector<SignalConnection> signals_;
  std::map<std::string, Shown> shown_;        // by our id: the tag, or WebKit's id without one
  std::map<std::string, guint> withdrawals_;  // closed by the page, taken away shortly
  kv::rules::AlertFlood flood_;
  guint summaryTimer_ = 0;
  // Callbacks held by the notifier check this before they touch us.
  std::shared_ptr<PageAlerts*> self_ = std::make_shared<PageAlerts*>(this);
};

}  // namespace kv::desktop::gtk
