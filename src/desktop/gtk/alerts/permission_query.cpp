#define G_LOG_DOMAIN "kv-alerts-permission-query"
#include "desktop/gtk/alerts/permission_query.hpp"

#include <string>

#include "desktop/gtk/glib/signal.hpp"
#include "rules/site_alerts.hpp"

namespace kv::desktop::gtk {

SignalConnection answerNotificationQueries(WebKitWebView* view, std::string site) {
  return connect(
      view, "query-permission-state",
      [site = std::move(site)](WebKitWebView*, WebKitPermissionStateQuery* query) {
        if (g_strcmp0(webkit_permission_state_query_get_name(query), "notifications") != 0)
          return gboolean(FALSE);
        WebKitSecurityOrigin* origin = webkit_permission_state_query_get_security_origin(query);
        GCharPtr asker(origin ? webkit_security_origin_to_string(origin) : nullptr);
        if (!asker || !kv::rules::mayNotify(site, std::string(asker.get()) + "/")) {
          g_debug("notification permission asked: not the site, WebKit answers");
          return gboolean(FALSE);
        }
        g_debug("notification permission asked: granted, the site's origin");
        webkit_permission_state_query_finish(query, WEBKIT_PERMISSION_STATE_GRANTED);
        return gboolean(TRUE);
      });
}

}  // namespace kv::desktop::gtk
