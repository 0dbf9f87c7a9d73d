#define G_LOG_DOMAIN "kv-web-view-drops"
#include "desktop/gtk/web/view_drops.hpp"

#include "desktop/gtk/glib/signal.hpp"
#include "rules/drops.hpp"

namespace kv::desktop::gtk {

namespace {

// The engine's load of an unclaimed drop follows the drop at once; later loads of the same
// address are the page's or the user's own.
constexpr auto dropAnswerTime = std::chrono::seconds(3);

}  // namespace

void ViewDrops::attach(WebKitWebView* view) {
  // Connected before the view's own handlers run (GTK runs the class handler last).
  signals_.push_back(
      connect(view, "drag-data-received",
              [this](WebKitWebView*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint,
                     guint) { onDataReceived(data); }));
  signals_.push_back(connect(
      view, "decide-policy",
      [this](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
        return gboolean(onDecidePolicy(decision, type));
      }));
}

void ViewDrops::onDataReceived(GtkSelectionData* data) {
  std::vector<std::string> items;
  if (gchar** uris = gtk_selection_data_get_uris(data)) {
    for (gchar** uri = uris; *uri; ++uri) items.emplace_back(*uri);
    g_strfreev(uris);
  }
  if (guchar* text = gtk_selection_data_get_text(data)) {
    items.emplace_back(reinterpret_cast<const char*>(text));
    g_free(text);
  }
  // The same drag answers again while the pointer moves: only add to what is known.
  const auto now = std::chrono::steady_clock::now();
  if (now - droppedAt_ > dropAnswerTime) dropped_.clear();
  for (auto& item : items)
    if (dropped_.size() < 64) dropped_.push_back(std::move(item));
  droppedAt_ = now;
}

bool ViewDrops::onDecidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION || dropped_.empty() ||
      std::chrono::steady_clock::now() - droppedAt_ > dropAnswerTime) {
    return false;  // the next handler decides
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const gchar* target = request ? webkit_uri_request_get_uri(request) : nullptr;
  if (!target || !kv::rules::followsDrop(target, dropped_)) return false;
  g_debug("navigation refused: the engine's load of a drop the page did not take");
  dropped_.clear();
  webkit_policy_decision_ignore(decision);
  return true;
}

}  // namespace kv::desktop::gtk
