#pragma once
#include <gio/gio.h>

#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "desktop/gtk/glib_ptr.hpp"
#include "desktop/gtk/private_dir.hpp"
#include "desktop/notifier.hpp"

namespace kv::desktop::gtk {

// Notifications through org.freedesktop.Notifications on the session bus. The server's id
// for each of our ids is kept, so a repeated id replaces its earlier bubble.
class BusNotifier final : public Notifier {
 public:
  BusNotifier(std::string appId, std::span<const unsigned char> icon);
  BusNotifier(const BusNotifier&) = delete;
  BusNotifier& operator=(const BusNotifier&) = delete;
  BusNotifier(BusNotifier&&) = delete;
  BusNotifier& operator=(BusNotifier&&) = delete;
  ~BusNotifier() override = default;

  std::string name() const override { return "notifications"; }
  Error start() override;
  void stop() override {}
  Error notify(const std::string& id, const std::string& title, const std::string& body) override;

 private:
  GObjectPtr<GDBusConnection> connection();

  const std::string appId_;
  const std::vector<unsigned char> iconPng_;

  std::mutex mutex_;
  GObjectPtr<GDBusConnection> bus_;
  std::optional<PrivateDir> folder_;
  std::string iconPath_;
  std::map<std::string, guint32> serverIds_;
};

}  // namespace kv::desktop::gtk
