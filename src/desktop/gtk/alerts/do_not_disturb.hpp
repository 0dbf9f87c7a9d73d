#pragma once
#include <atomic>
#include <string>

namespace kv::desktop::gtk {

// The user's Do Not Disturb switch for the site's alerts, kept across runs in a key file
// of its own: $XDG_STATE_HOME/<app id>/notifications.ini, [Notifications] DoNotDisturb.
// A missing or unreadable file means off. Safe from any thread.
class DoNotDisturb final {
 public:
  // Reads the saved state.
  explicit DoNotDisturb(const std::string& appId);
  // The state from and to a given file (tests).
  static DoNotDisturb atPath(std::string path);

  DoNotDisturb(const DoNotDisturb&) = delete;
  DoNotDisturb& operator=(const DoNotDisturb&) = delete;
  DoNotDisturb(DoNotDisturb&&) = delete;
  DoNotDisturb& operator=(DoNotDisturb&&) = delete;

  bool on() const noexcept { return on_.load(); }
  // Sets the state and saves it (atomically: a temporary file renamed into place, in a
  // folder of mode 0700). False when it could not be saved; the state holds for this run.
  bool set(bool on);

  const std::string& path() const noexcept { return path_; }

 private:
  struct FromPath {};
  DoNotDisturb(FromPath, std::string path);
  void load();

  std::string path_;
  std::atomic<bool> on_{false};
};

}  // namespace kv::desktop::gtk
