#pragma once
#include <string>

namespace kv::desktop::gtk {

// The single-instance lock: an exclusive advisory lock on "<appId>.lock" in a folder of the
// user's own. The kernel drops the lock with the process, so a copy that died leaves nothing
// that blocks the next start. Only a regular file of this user counts: anything else planted
// at the name (a FIFO, a link, another user's file) is an error, never "another copy runs".
class InstanceLock final {
 public:
  enum class Outcome { held, heldByAnotherCopy, failed };

  struct Place {
    std::string path;   // empty when there is no safe folder
    std::string error;  // why not
  };
  // $XDG_RUNTIME_DIR (private to the user); without it the client's own 0700 folder
  // "$XDG_CACHE_HOME/<appId>" (~/.cache when unset), made when missing and tightened when it
  // is ours but open to others. A folder there that is not ours, or not a folder, is refused.
  static Place placeFor(const std::string& appId);

  // The lock at placeFor(appId).
  static InstanceLock forApp(const std::string& appId);

  // Opens the lock at path; an empty path fails with error.
  explicit InstanceLock(std::string path, std::string error = {});
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  InstanceLock(InstanceLock&&) = delete;
  InstanceLock& operator=(InstanceLock&&) = delete;
  ~InstanceLock();

  Outcome outcome() const noexcept { return outcome_; }
  // Why the lock could not be taken (outcome failed).
  const std::string& error() const noexcept { return error_; }
  // Lets go of the lock; later calls do nothing. The file stays: unlinking it would let a
  // copy starting meanwhile lock a new file while another still holds the old one.
  void release() noexcept;

 private:
  std::string path_;
  int fd_ = -1;
  Outcome outcome_ = Outcome::failed;
  std::string error_;
};

}  // namespace kv::desktop::gtk
