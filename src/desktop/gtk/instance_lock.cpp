#include "desktop/gtk/instance_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kv::desktop::gtk {

namespace {

std::string lockDirectory() {
  for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return "/tmp";
}

}  // namespace

std::string InstanceLock::pathFor(const std::string& appId) {
  std::string dir = lockDirectory();
  if (dir.back() != '/') dir += '/';
  return dir + appId + ".lock";
}

InstanceLock::InstanceLock(std::string path) : path_(std::move(path)) {
  // O_NOFOLLOW: a link planted at our name must not make us create or lock another file.
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    error_ = "cannot open lock file " + path_ + ": " + std::strerror(errno);
    return;
  }
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    outcome_ = Outcome::held;
    return;
  }
  const int lockErrno = errno;
  ::close(fd_);
  fd_ = -1;
  if (lockErrno == EWOULDBLOCK) {
    outcome_ = Outcome::heldByAnotherCopy;
  } else {
    error_ = "cannot lock " + path_ + ": " + std::strerror(lockErrno);
  }
}

InstanceLock::~InstanceLock() { release(); }

void InstanceLock::release() noexcept {
  if (fd_ < 0) return;
  // Unlink while still holding the lock, so no other copy can lock the old file meanwhile.
  ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
}

}  // namespace kv::desktop::gtk
