#pragma once
#include <string>

namespace kv::desktop::gtk {

// The single-instance lock: an exclusive advisory lock on "<appId>.lock" in the user's own
// runtime directory. The kernel drops the lock with the process, so a copy that died
// leaves nothing that blocks the next start.
class InstanceLock final {
 public:
  enum class Outcome { held, heldByAnotherCopy, failed };

  // Directory: $XDG_RUNTIME_DIR (private to the user), else $TMPDIR, else /tmp.
  static std::string pathFor(const std::string& appId);

  explicit InstanceLock(std::string path);
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  InstanceLock(InstanceLock&&) = delete;
  InstanceLock& operator=(InstanceLock&&) = delete;
  ~InstanceLock();

  Outcome outcome() const noexcept { return outcome_; }
  // Why the lock could not be taken (outcome failed).
  const std::string& error() const noexcept { return error_; }
  // Deletes the file and lets go of the lock; later calls do nothing.
  void release() noexcept;

 private:
  std::string path_;
  int fd_ = -1;
  Outcome outcome_ = Outcome::failed;
  std::string error_;
};

}  // namespace kv::desktop::gtk
