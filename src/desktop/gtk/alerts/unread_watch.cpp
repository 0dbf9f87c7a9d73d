#define G_LOG_DOMAIN "kv-alerts-unread-watch"
#include "desktop/gtk/alerts/unread_watch.hpp"

#include "desktop/gtk/glib/signal.hpp"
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

void UnreadWatch::update() {
  const gchar* uri = webkit_web_view_get_uri(view_);
  const gchar* title = webkit_web_view_get_title(view_);
  const unsigned count =
      uri && title && kv::rules::mayNotify(site_, uri) ? kv::rules::unreadCount(title) : 0;
  if (count == count_) return;
  count_ = count;
  gtk_window_set_title(window_, kv::rules::titleWithCount(windowTitle_, count).c_str());
  shell_.app.showUnreadCount(count);
}

}  // namespace kv::desktop::gtk
