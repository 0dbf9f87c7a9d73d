#define G_LOG_DOMAIN "kv-alerts-unread-watch"
#include "desktop/gtk/alerts/unread_watch.hpp"

#include "desktop/gtk/glib/signal.hpp"
#include "rules/live_status.hpp"
#include "rules/site_alerts.hpp"
#include "rules/unread_count.hpp"

namespace kv::desktop::gtk {

void UnreadWatch::attach(WebKitWebView* view, GtkWindow* window) {
  view_ = view;
  window_ = window;
  const auto update = [this](WebKitWebView*, GParamSpec*) { this->update(); };
  signals_.push_back(connect(view, "notify::title", update));
  // A page of another host keeps no count the site left behind.
  signals_.push_back(connect(view, "notify::uri", update));
}

void UnreadWatch::setOfflineSince(const std::optional<std::string>& since) {
  offlineSince_ = since;
  applyTitle();
  if (!offlineSince_) update();  // the site's page is back: its title counts again
}

void UnreadWatch::applyTitle() {
  if (!window_) return;
  const std::optional<std::string_view> since =
      offlineSince_ ? std::optional<std::string_view>(*offlineSince_) : std::nullopt;
  gtk_window_set_title(
      window_,
      kv::rules::titleWithCount(kv::rules::liveTitle(windowTitle_, since), count_).c_str());
}

void UnreadWatch::update() {
  if (offlineSince_) return;  // our offline page's title is no count of the site's
  const gchar* uri = webkit_web_view_get_uri(view_);
  const gchar* title = webkit_web_view_get_title(view_);
  const unsigned count =
      uri && title && kv::rules::mayNotify(site_, uri) ? kv::rules::unreadCount(title) : 0;
  if (count == count_) return;
  count_ = count;
  applyTitle();
  shell_.app.showUnreadCount(count);
}

}  // namespace kv::desktop::gtk
