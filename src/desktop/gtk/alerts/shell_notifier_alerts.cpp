#define G_LOG_DOMAIN "kv-alerts-shell-notifier-alerts"
// The site's alerts on org.freedesktop.Notifications: posted without waiting, replaced in
// place by id, withdrawn on request, and their clicks and closes carried back.
#include <memory>
#include <string_view>

#include "desktop/gtk/alerts/notification_server.hpp"
#include "desktop/gtk/alerts/shell_notifier.hpp"
#include "desktop/gtk/glib/caught.hpp"

namespace kv::desktop::gtk {

namespace {

using notificationServer::busName;
using notificationServer::closedByCall;
using notificationServer::interfaceName;
using notificationServer::objectPath;
using notificationServer::replyTimeoutMs;
// Bubbles kept clickable at most: a server that never reports a close (some keep every
// bubble in a list until the user clears it) must not make this grow all day. Past it the
// oldest are forgotten; they stay on the desktop, and a click on them does nothing.
constexpr std::size_t maxTrackedAlerts = 200;

struct PendingReply {
  ShellNotifier* notifier;
  std::string id;
};

}  // namespace

void ShellNotifier::post(Alert alert) {
  if (alert.id.empty() || alert.title.empty()) {
    g_debug("alert dropped: no %s", alert.id.empty() ? "id" : "title");
    return;
  }
  auto [entry, added] = alerts_.try_emplace(alert.id);
  PostedAlert& posted = entry->second;
  if (posted.sending) {
    // One answer at a time per id, so the replacement names the bubble it replaces; only
    // the newest alert waiting is worth sending.
    posted.next = std::move(alert);
    posted.withdrawn = false;
    return;
  }
  posted.alert = std::move(alert);
  send(entry->first);
}

void ShellNotifier::withdraw(const std::string& id) {
  const auto entry = alerts_.find(id);
  if (entry == alerts_.end()) return;
  if (entry->second.sending) {
    entry->second.withdrawn = true;
    entry->second.next.reset();
    return;
  }
  const guint32 serverId = entry->second.serverId;
  alertIds_.erase(serverId);
  activations_.erase(serverId);
  alerts_.erase(entry);
  closeOnServer(serverId);
}

void ShellNotifier::send(std::string id) {
  PostedAlert& posted = alerts_.at(id);
  GObjectPtr<GDBusConnection> bus = connection();
  if (!bus) {
    g_debug("alert dropped: no session bus");
    alerts_.erase(id);
    return;
  }
  posted.sending = true;
  GVariant* parameters =
      notifyParameters(posted.serverId, posted.alert.title, posted.alert.body, true);
  g_dbus_connection_call(bus.get(), busName, objectPath, interfaceName, "Notify", parameters,
                         G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, replyTimeoutMs,
                         cancellable_.get(), onNotifyReply, new PendingReply{this, id});
}

void ShellNotifier::onNotifyReply(GObject* bus, GAsyncResult* result, gpointer data) noexcept {
  std::unique_ptr<PendingReply> pending(static_cast<PendingReply*>(data));
  GErrorHolder error;
  GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, error.out()));
  // Cancelled: the notifier is stopping or gone; nothing of it may be touched.
  if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  guint32 serverId = 0;
  if (reply) g_variant_get(reply.get(), "(u)", &serverId);
  try {
    pending->notifier->sent(pending->id, serverId);
  } catch (...) {
    logCaught(G_LOG_DOMAIN, "keeping a notification's server id");
  }
}

void ShellNotifier::sent(const std::string& id, guint32 serverId) {
  const auto entry = alerts_.find(id);
  if (entry == alerts_.end()) return;
  PostedAlert& posted = entry->second;
  posted.sending = false;
  if (serverId) {
    if (posted.serverId && posted.serverId != serverId) alertIds_.erase(posted.serverId);
    posted.serverId = serverId;
    alertIds_[serverId] = id;
  }
  forgetOldest();
  if (posted.withdrawn) {
    withdraw(id);
  } else if (posted.next) {
    posted.alert = std::move(*posted.next);
    posted.next.reset();
    send(id);
  } else if (!serverId) {
    g_debug("alert dropped: no notification server answered");
    alerts_.erase(entry);
  }
}

void ShellNotifier::forgetOldest() {
  // Servers count their ids up, so the smallest is the oldest bubble.
  while (alertIds_.size() > maxTrackedAlerts) {
    const auto oldest = alertIds_.begin();
    const auto entry = alerts_.find(oldest->second);
    if (entry != alerts_.end() && entry->second.serverId == oldest->first && !entry->second.sending)
      alerts_.erase(entry);
    activations_.erase(oldest->first);
    alertIds_.erase(oldest);
  }
}

void ShellNotifier::closeOnServer(guint32 serverId) {
  if (!serverId) return;
  GObjectPtr<GDBusConnection> bus = connection();
  if (!bus) return;
  g_dbus_connection_call(bus.get(), busName, objectPath, interfaceName, "CloseNotification",
                         g_variant_new("(u)", serverId), nullptr, G_DBUS_CALL_FLAGS_NONE,
                         replyTimeoutMs, cancellable_.get(), nullptr, nullptr);
}

void ShellNotifier::onServerSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                   const gchar* signal, GVariant* parameters,
                                   gpointer self) noexcept {
  try {
    static_cast<ShellNotifier*>(self)->serverSignal(signal, parameters);
  } catch (...) {
    logCaught(G_LOG_DOMAIN, "a notification server signal");
  }
}

void ShellNotifier::serverSignal(const gchar* signal, GVariant* parameters) {
  const std::string_view name = signal;
  if (name == "ActivationToken" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
    guint32 serverId = 0;
    const gchar* token = nullptr;
    g_variant_get(parameters, "(u&s)", &serverId, &token);
    if (alertIds_.contains(serverId)) activations_[serverId] = token;
  } else if (name == "ActionInvoked" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
    guint32 serverId = 0;
    const gchar* action = nullptr;
    g_variant_get(parameters, "(u&s)", &serverId, &action);
    if (std::string_view(action) != "default" || clickNotice(serverId)) return;
    const auto id = alertIds_.find(serverId);
    if (id == alertIds_.end()) return;
    std::string token;
    if (auto found = activations_.find(serverId); found != activations_.end()) {
      token = std::move(found->second);
      activations_.erase(found);
    }
    const auto entry = alerts_.find(id->second);
    if (entry == alerts_.end()) return;
    // A copy: the click may post or withdraw alerts, and so change the map.
    const auto onClick = entry->second.alert.onClick;
    if (onClick) onClick(token);
  } else if (name == "NotificationClosed" &&
             g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
    guint32 serverId = 0, reason = 0;
    g_variant_get(parameters, "(uu)", &serverId, &reason);
    forgetNotice(serverId);
    const auto id = alertIds_.find(serverId);
    if (id == alertIds_.end()) return;
    const auto entry = alerts_.find(id->second);
    alertIds_.erase(id);
    activations_.erase(serverId);
    // Already replaced by a newer bubble, or still on its way: that one lives on.
    if (entry == alerts_.end() || entry->second.serverId != serverId || entry->second.sending)
      return;
    const auto onClosed = entry->second.alert.onClosed;
    alerts_.erase(entry);
    if (onClosed && reason != closedByCall) onClosed();
  }
}

}  // namespace kv::desktop::gtk
