#define G_LOG_DOMAIN "kv-alerts-page-alerts"
#include "desktop/gtk/alerts/page_alerts.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "desktop/gtk/alerts/do_not_disturb.hpp"
#include "desktop/gtk/alerts/permission_query.hpp"
#include "desktop/gtk/glib/caught.hpp"
#include "desktop/gtk/glib/signal.hpp"
#include "rules/alert_text.hpp"
#include "rules/site_alerts.hpp"

namespace kv::desktop::gtk {

namespace {

// WebKit closes the earlier notification of a tag just before it shows the new one. The
// bubble of a closed one stays this long, so a replacement takes it over in place instead
// of a bubble vanishing and another appearing.
constexpr guint withdrawGraceMs = 250;
constexpr char summaryId[] = "page-summary";
// The notifications of a page that never closes them, and whose bubbles the server never
// reports closed, are kept clickable up to this many; then the oldest are let go.
constexpr std::size_t maxShown = 200;

struct Withdrawal {
  std::weak_ptr<PageAlerts*> alerts;
  std::string id;
};

std::string idOf(WebKitNotification* notification) {
  const gchar* tag = webkit_notification_get_tag(notification);
  if (tag && *tag) return std::string("page-tag:") + tag;
  return "page-" + std::to_string(webkit_notification_get_id(notification));
}

const char* orEmpty(const char* text) { return text ? text : ""; }

void removeSource(guint& id) {
  if (id) g_source_remove(id);
  id = 0;
}

}  // namespace

PageAlerts::PageAlerts(ShellContext& shell, std::string site,
                       std::function<void(const std::string&)> present)
    : shell_(shell), site_(std::move(site)), present_(std::move(present)) {}

PageAlerts::~PageAlerts() {
  signals_.clear();
  removeSource(summaryTimer_);
  for (auto& [id, source] : withdrawals_) removeSource(source);
}

void PageAlerts::grantSite(WebKitWebContext* context, const std::string& site) {
  static std::string granted;  // the handler runs again for every new web process
  static bool connected = false;
  granted = site;
  if (connected) return;
  connected = true;
  connect(context, "initialize-notification-permissions", [](WebKitWebContext* context) {
    GList* allowed = nullptr;
    if (!granted.empty() && kv::rules::mayNotify(granted, granted + "/")) {
      allowed = g_list_append(allowed, webkit_security_origin_new_for_uri(granted.c_str()));
    }
    webkit_web_context_initialize_notification_permissions(context, allowed, nullptr);
    g_list_free_full(allowed, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
  }).release();
}

void PageAlerts::attach(WebKitWebView* view) {
  view_ = view;
  signals_.push_back(answerNotificationQueries(view, site_));
  signals_.push_back(
      connect(view, "show-notification", [this](WebKitWebView*, WebKitNotification* notification) {
        try {
          show(notification);
        } catch (...) {
          logCaught(G_LOG_DOMAIN, "showing a page notification");
        }
        return gboolean(TRUE);  // WebKit shows nothing of its own
      }));
  signals_.push_back(connect(view, "load-changed", [this](WebKitWebView*, WebKitLoadEvent event) {
    if (event == WEBKIT_LOAD_STARTED) ++loads_;
  }));
}

void PageAlerts::show(WebKitNotification* notification) {
  const gchar* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
  // Only while the window shows a page of the site: a page of another host that took the
  // window over (a redirect) posts nothing, whatever frame of the site it holds.
  if (!shell_.alerts) {
    g_debug("page notification dropped: no notification service");
    return;
  }
  if (!uri || !kv::rules::mayNotify(site_, uri)) {
    g_debug("page notification dropped: the window shows no page of the site");
    return;
  }
  if (shell_.doNotDisturb && shell_.doNotDisturb->on()) {
    g_debug("page notification dropped: Do Not Disturb is on");
    return;
  }

  if (!flood_.admit(std::chrono::steady_clock::now())) {
    g_debug("page notification held back: too many at once, counted for a summary");
    // Held back: only counted, never on the desktop. An earlier bubble of its tag that the
    // page closed goes as it would have.
    scheduleSummary();
    return;
  }
  const std::string id = idOf(notification);
  if (auto pending = withdrawals_.find(id); pending != withdrawals_.end()) {
    removeSource(pending->second);  // replaced in place instead
    withdrawals_.erase(pending);
  }
  Shown& shown = shown_[id];
  shown.notification = retain(notification);
  shown.closed = connect(notification, "closed",
                         [this](WebKitNotification* notification) { pageClosed(notification); });
  shown.closedByServer = false;
  shown.loadsAtShow = loads_;
  shown.order = ++shownCount_;
  if (shown_.size() > maxShown) {
    shown_.erase(std::min_element(shown_.begin(), shown_.end(), [](const auto& a, const auto& b) {
      return a.second.order < b.second.order;
    }));
  }

  const auto text =
      kv::rules::shapeAlert(orEmpty(webkit_notification_get_title(notification)),
                            orEmpty(webkit_notification_get_body(notification)), shell_.name);
  std::weak_ptr<PageAlerts*> self = self_;
  shell_.alerts->post({
      .id = id,
      .title = text.title,
      .body = text.body,
      .onClick =
          [self, id](const std::string& token) {
            if (auto alive = self.lock()) (*alive)->clicked(id, token);
          },
      .onClosed =
          [self, id] {
            if (auto alive = self.lock()) (*alive)->serverClosed(id);
          },
  });
}

void PageAlerts::postNotice(const std::string& id, const std::string& title,
                            const std::string& body) {
  if (!shell_.alerts) return;
  if (shell_.doNotDisturb && shell_.doNotDisturb->on()) {
    g_debug("notice dropped: Do Not Disturb is on");
    return;
  }
  if (!flood_.admit(std::chrono::steady_clock::now())) {
    g_debug("notice held back: too many alerts at once");
    scheduleSummary();
    return;
  }
  const auto text = kv::rules::shapeAlert(title, body, shell_.name);
  std::weak_ptr<PageAlerts*> self = self_;
  shell_.alerts->post({
      .id = "notice-" + id,
      .title = text.title,
      .body = text.body,
      .onClick =
          [self](const std::string& token) {
            if (auto alive = self.lock(); alive && (*alive)->present_) (*alive)->present_(token);
          },
      .onClosed = {},
  });
}

void PageAlerts::clicked(const std::string& id, const std::string& token) {
  if (present_) present_(token);
  if (auto shown = shown_.find(id); shown != shown_.end()) {
    // The page's onclick: the site opens the conversation the alert was about.
    webkit_notification_clicked(shown->second.notification.get());
  }
}

void PageAlerts::serverClosed(const std::string& id) {
  const auto shown = shown_.find(id);
  if (shown == shown_.end()) return;
  shown->second.closedByServer = true;
  // Tells the page (onclose); WebKit then reports the close back to us as well.
  GObjectPtr<WebKitNotification> notification = retain(shown->second.notification.get());
  webkit_notification_close(notification.get());
  shown_.erase(id);
}

void PageAlerts::pageClosed(WebKitNotification* notification) {
  const std::string id = idOf(notification);
  const auto shown = shown_.find(id);
  // Only the notification that holds the bubble now; an older one of the tag is gone.
  if (shown == shown_.end() || shown->second.notification.get() != notification) return;
  if (shown->second.closedByServer) return;
  if (shown->second.loadsAtShow != loads_) {
    shown_.erase(shown);  // its page is gone, not its news: the bubble stays
    return;
  }
  if (withdrawals_.contains(id)) return;
  withdrawals_[id] = g_timeout_add_full(
      G_PRIORITY_DEFAULT, withdrawGraceMs, onWithdrawDue, new Withdrawal{self_, id},
      [](gpointer data) { delete static_cast<Withdrawal*>(data); });
}

gboolean PageAlerts::onWithdrawDue(gpointer data) noexcept {
  auto* withdrawal = static_cast<Withdrawal*>(data);
  try {
    if (auto alive = withdrawal->alerts.lock()) {
      PageAlerts& alerts = **alive;
      alerts.withdrawals_.erase(withdrawal->id);  // this source ends as we return
      alerts.shown_.erase(withdrawal->id);
      if (alerts.shell_.alerts) alerts.shell_.alerts->withdraw(withdrawal->id);
    }
  } catch (...) {
    logCaught(G_LOG_DOMAIN, "withdrawing a page notification");
  }
  return G_SOURCE_REMOVE;
}

void PageAlerts::scheduleSummary() {
  const auto due = flood_.summaryDue();
  if (!due || summaryTimer_) return;
  const auto wait =
      std::chrono::ceil<std::chrono::milliseconds>(*due - std::chrono::steady_clock::now());
  summaryTimer_ = g_timeout_add(static_cast<guint>(std::max<std::int64_t>(wait.count(), 0)),
                                onSummaryDue, this);
}

gboolean PageAlerts::onSummaryDue(gpointer self) noexcept {
  auto* alerts = static_cast<PageAlerts*>(self);
  alerts->summaryTimer_ = 0;
  try {
    alerts->postSummary();
  } catch (...) {
    logCaught(G_LOG_DOMAIN, "posting the summary of held-back notifications");
  }
  return G_SOURCE_REMOVE;
}

void PageAlerts::postSummary() {
  const auto now = std::chrono::steady_clock::now();
  const auto due = flood_.summaryDue();
  if (!due) return;
  if (*due > now) {
    scheduleSummary();
    return;
  }
  const unsigned count = flood_.takeSummary(now);
  if (!shell_.alerts || (shell_.doNotDisturb && shell_.doNotDisturb->on())) {
    g_debug("notification summary dropped: %s",
            shell_.alerts ? "Do Not Disturb is on" : "no notification service");
    return;
  }
  std::weak_ptr<PageAlerts*> self = self_;
  shell_.alerts->post({
      .id = summaryId,
      .title = shell_.name,
      .body = kv::rules::moreAlertsText(count),
      .onClick =
          [self](const std::string& token) {
            if (auto alive = self.lock(); alive && (*alive)->present_) (*alive)->present_(token);
          },
      .onClosed = {},
  });
}

}  // namespace kv::desktop::gtk
