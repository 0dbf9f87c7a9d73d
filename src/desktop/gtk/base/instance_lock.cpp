#define G_LOG_DOMAIN "kv-base-instance-lock"
#include "desktop/gtk/base/instance_lock.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kv::desktop::gtk {

namespace {

std::string withSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

std::string failure(const std::string& what, const std::string& path, int error) {
  return what + " " + path + ": " + std::strerror(error);
}

// $XDG_CACHE_HOME as the XDG rules read it: an absolute path, else ~/.cache.
std::string userCacheFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache && cache[0] == '/') return cache;
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return withSlash(home) + ".cache";
  if (const passwd* user = ::getpwuid(::geteuid()); user && user->pw_dir)
    return withSlash(user->pw_dir) + ".cache";
  return {};
}

// The folders above the lock's own, made as the XDG rules ask (0700) when missing.
void makeParents(const std::string& path) {
  for (auto slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    ::mkdir(path.substr(0, slash).c_str(), 0700);
  }
}

// The lock's folder: ours, a folder, and closed to others.
std::string ensurePrivateFolder(const std::string& path) {
  makeParents(path);
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
    return failure("cannot make lock folder", path, errno);
  // O_NOFOLLOW | O_DIRECTORY: a link planted at the name is refused, not followed.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return failure("cannot open lock folder", path, errno);
  struct stat info {};
  std::string error;
  if (::fstat(fd, &info) != 0) {
    error = failure("cannot read lock folder", path, errno);
  } else if (info.st_uid != ::geteuid()) {
    error = "lock folder " + path + " belongs to another user";
  } else if ((info.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0) {
    error = failure("cannot make lock folder private", path, errno);
  }
  ::close(fd);
  return error;
}

}  // namespace

InstanceLock::Place InstanceLock::placeFor(const std::string& appId) {
  const std::string name = appId + ".lock";
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) return {withSlash(runtime) + name, {}};
  // Never a folder all users share, where another user could plant the folder first.
  const std::string cache = userCacheFolder();
  if (cache.empty()) return {{}, "no folder for the lock file: neither XDG_RUNTIME_DIR nor HOME"};
  const std::string folder = withSlash(cache) + appId;
  if (std::string error = ensurePrivateFolder(folder); !error.empty()) return {{}, error};
  return {folder + "/" + name, {}};
}

InstanceLock InstanceLock::forApp(const std::string& appId) {
  Place place = placeFor(appId);
  return InstanceLock(std::move(place.path), std::move(place.error));
}

InstanceLock::InstanceLock(std::string path, std::string error) : path_(std::move(path)) {
  if (path_.empty()) {
    error_ = error.empty() ? "no lock file" : std::move(error);
    return;
  }
  // O_NOFOLLOW: a link planted at our name must not make us create or lock another file.
  // O_NONBLOCK: a FIFO planted there must not hold the start up (with no reader it fails).
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    error_ = failure("cannot open lock file", path_, errno);
    return;
  }
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
    error_ = "lock file " + path_ + " is not a regular file of this user";
    ::close(fd_);
    fd_ = -1;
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
    error_ = failure("cannot lock", path_, lockErrno);
  }
}

InstanceLock::~InstanceLock() { release(); }

void InstanceLock::release() noexcept {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

}  // namespace kv::desktop::gtk
