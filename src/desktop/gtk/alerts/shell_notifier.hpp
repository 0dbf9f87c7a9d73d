#pragma once
#include <gio/gio.h>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "desktop/gtk/base/private_dir.hpp"
#include "desktop/gtk/glib/glib_ptr.hpp"
#include "desktop/notifier.hpp"

namespace kv::desktop::gtk {

// Notifications through org.freedesktop.Notifications on the session bus. The server's id
// for each of our ids is kept, so a repeated id replaces its earlier bubble.
class ShellNotifier final : public Notifier {
 public:
  ShellNotifier(std::string appId, std::span<const unsigned char> icon);
  ShellNotifier(const ShellNotifier&) = delete;
  ShellNotifier& operator=(const ShellNotifier&) = delete;
  ShellNotifier(ShellNotifier&&) = delete;
  ShellNotifier& operator=(ShellNotifier&&) = delete;
  ~ShellNotifier() override;

  std::string name() const override { return "notifications"; }
  Error start() override;
  // Cancels every call in flight and every later one, so a server that never answers cannot
  // hold up the end of the process.
  void stop() override;
  Error notify(const std::string& id, const std::string& title, const std::string& body,
               std::function<void()> onClick) override;
  void post(Alert alert) override;
  void withdraw(const std::string& id) override;

 private:
  // An alert of ours on the desktop, or on its way there. UI thread only.
  struct PostedAlert {
    Alert alert;
    guint32 serverId = 0;
    bool sending = false;       // a Notify is on its way; its answer brings serverId
    std::optional<Alert> next;  // posted meanwhile: replaces it when the answer comes
    bool withdrawn = false;     // withdrawn meanwhile: closed when the answer comes
  };

  GObjectPtr<GDBusConnection> connection();
  std::string iconPath();
  GVariant* notifyParameters(guint32 replaces, const std::string& title, const std::string& body,
                             bool clickable);
  void send(std::string id);
  void sent(const std::string& id, guint32 serverId);
  void closeOnServer(guint32 serverId);
  void forgetOldest();
  void serverSignal(const gchar* signal, GVariant* parameters);
  bool clickNotice(guint32 serverId);
  void forgetNotice(guint32 serverId);
  static void onNotifyReply(GObject* bus, GAsyncResult* result, gpointer data) noexcept;
  static void onServerSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                             const gchar* signal, GVariant* parameters, gpointer self) noexcept;

  const std::string appId_;
  const std::vector<unsigned char> iconPng_;

  std::mutex mutex_;
  GObjectPtr<GDBusConnection> bus_;
  std::optional<PrivateDir> folder_;
  std::string iconPath_;
  std::map<std::string, guint32> serverIds_;
  std::map<guint32, std::function<void()>> noticeClicks_;  // server id -> notify()'s onClick

  // Cancelled by stop(); thread-safe, as GCancellable is: the update's call waits on it too.
  const GObjectPtr<GCancellable> cancellable_{g_cancellable_new()};

  // UI thread only.
  guint signalSubscription_ = 0;
  std::map<std::string, PostedAlert> alerts_;
  std::map<guint32, std::string> alertIds_;     // server id -> our id
  std::map<guint32, std::string> activations_;  // server id -> activation token
};

}  // namespace kv::desktop::gtk
