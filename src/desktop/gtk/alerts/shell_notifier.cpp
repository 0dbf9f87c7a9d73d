#define G_LOG_DOMAIN "kv-alerts-shell-notifier"
#include "desktop/gtk/alerts/shell_notifier.hpp"

#include "build_config.hpp"
#include "desktop/gtk/alerts/notification_server.hpp"
#include "desktop/gtk/glib/inert_text.hpp"
#include "text/translate.hpp"

namespace kv::desktop::gtk {

namespace {

// The name notification servers show as the sender; the factory is given no other.
constexpr const char* senderName = kv::build::appName;

}  // namespace

ShellNotifier::ShellNotifier(std::string appId, std::span<const unsigned char> icon)
    : appId_(std::move(appId)), iconPng_(icon.begin(), icon.end()) {}

ShellNotifier::~ShellNotifier() { stop(); }

Error ShellNotifier::start() {
  GObjectPtr<GDBusConnection> bus = connection();
  if (!bus) return "notifications require a session bus";
  // Clicks and closes come back as signals; subscribed here, on the thread that runs the
  // main loop, so they arrive on the UI thread.
  if (!signalSubscription_) {
    signalSubscription_ = g_dbus_connection_signal_subscribe(
        bus.get(), notificationServer::busName, notificationServer::interfaceName, nullptr,
        notificationServer::objectPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onServerSignal, this,
        nullptr);
  }
  return std::nullopt;
}

void ShellNotifier::stop() {
  g_cancellable_cancel(cancellable_.get());
  std::lock_guard lock(mutex_);
  if (signalSubscription_) {
    if (bus_) g_dbus_connection_signal_unsubscribe(bus_.get(), signalSubscription_);
    signalSubscription_ = 0;
  }
  noticeClicks_.clear();  // what they would act on may be gone once the notifier stops
}

// The update check can find a release before the main loop (and so start()) has run: the
// first notification then connects itself rather than being lost. Both get the process's
// one shared session connection.
GObjectPtr<GDBusConnection> ShellNotifier::connection() {
  {
    std::lock_guard lock(mutex_);
    if (bus_) return retain(bus_.get());
  }
  GErrorHolder error;
  GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
  if (!bus) return {};
  std::lock_guard lock(mutex_);
  if (!bus_) bus_ = retain(bus.get());
  return bus;
}

std::string ShellNotifier::iconPath() {
  std::lock_guard lock(mutex_);
  // Servers take the icon as a file; written at the first notification, so a run that
  // shows none leaves no folder behind, whichever way it ends.
  if (!folder_ && !iconPng_.empty()) {
    folder_ = PrivateDir::create(appId_ + "-notify");
    if (folder_) iconPath_ = folder_->write("icon.png", iconPng_).value_or("");
  }
  return iconPath_;
}

GVariant* ShellNotifier::notifyParameters(guint32 replaces, const std::string& title,
                                          const std::string& body, bool clickable) {
  const std::string icon = iconPath();
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  if (clickable) {
    // "default" is the click on the bubble itself; servers show no button for it.
    g_variant_builder_add(&actions, "s", "default");
    g_variant_builder_add(&actions, "s", kv::text::tr("Open"));
  }
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(appId_.c_str()));
  g_variant_builder_add(&hints, "{sv}", "sound-name", g_variant_new_string("message-new-instant"));
  return g_variant_new("(susssasa{sv}i)", senderName, replaces, icon.c_str(), title.c_str(),
                       body.c_str(), &actions, &hints, notificationServer::bubbleTimeoutMs);
}

Error ShellNotifier::notify(const std::string& id, const std::string& title,
                            const std::string& body, std::function<void()> onClick) {
  if (id.empty()) return "notification id is empty";
  if (title.empty()) return "notification title is empty";
  GObjectPtr<GDBusConnection> bus = connection();
  if (!bus) return "notifications require a session bus";
  guint32 replaces = 0;
  {
    std::lock_guard lock(mutex_);
    if (auto known = serverIds_.find(id); known != serverIds_.end()) replaces = known->second;
  }
  // The summary is plain text by the protocol; the body may be read as markup.
  GVariant* parameters =
      notifyParameters(replaces, plainLabel(title), escapedForMarkup(body), bool(onClick));

  GErrorHolder error;
  GVariantPtr reply(g_dbus_connection_call_sync(
      bus.get(), notificationServer::busName, notificationServer::objectPath,
      notificationServer::interfaceName, "Notify", parameters, G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, notificationServer::replyTimeoutMs, cancellable_.get(), error.out()));
  if (!reply) return "notification not shown: " + error.message();
  guint32 serverId = 0;
  g_variant_get(reply.get(), "(u)", &serverId);
  std::lock_guard lock(mutex_);
  if (auto earlier = serverIds_.find(id); earlier != serverIds_.end())
    noticeClicks_.erase(earlier->second);
  serverIds_[id] = serverId;
  if (onClick) noticeClicks_[serverId] = std::move(onClick);
  return std::nullopt;
}

// The server's signals come on the UI thread; the clicks were kept by notify() on another.
bool ShellNotifier::clickNotice(guint32 serverId) {
  std::function<void()> onClick;
  {
    std::lock_guard lock(mutex_);
    const auto found = noticeClicks_.find(serverId);
    if (found == noticeClicks_.end()) return false;
    onClick = found->second;
  }
  g_debug("notice clicked: its action runs");
  onClick();  // outside the lock: the action may notify again
  return true;
}

void ShellNotifier::forgetNotice(guint32 serverId) {
  std::lock_guard lock(mutex_);
  noticeClicks_.erase(serverId);
}

}  // namespace kv::desktop::gtk
