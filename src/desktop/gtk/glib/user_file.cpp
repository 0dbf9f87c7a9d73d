/*
 * Reads a small file in full or returns nothing. Cheap checks on the open descriptor come first,
 * then a bounded read, then a check of the content, so no partial or unchecked text reaches the
 * caller.
 */
#include "desktop/gtk/glib/user_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "rules/utf8.hpp"

namespace kv::desktop::gtk {

namespace {

// Owns the descriptor, so each early return closes it; a copy would close it twice.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const noexcept { return fd_; }

 private:
  int fd_;
};

bool isText(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto step = kv::rules::decodeCodePoint(text, at);
    // NUL is valid UTF-8, so it needs its own test.
    if (!step.valid || step.codePoint == 0) return false;
    at += step.width;
  }
  return true;
}

}  // namespace

std::optional<std::string> readUserFile(const std::string& path, std::size_t limit) {
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) return std::nullopt;
  struct stat info {};
  // Asking the descriptor, not the path, ties the answers to the very file that is read, even if
  // the name is replaced meanwhile.
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
      static_cast<std::size_t>(info.st_size) > limit) {
    return std::nullopt;
  }
  // One byte more than the limit: a file that grew since fstat is still caught.
  std::string text(limit + 1, '\0');
  std::size_t length = 0;
  while (length < text.size()) {
    const ssize_t got = ::read(fd.get(), text.data() + length, text.size() - length);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    length += static_cast<std::size_t>(got);
  }
  // With a limit of 10 the buffer holds 11 bytes; filling it proves the file is too long.
  if (length > limit) return std::nullopt;
  text.resize(length);
  if (!isText(text)) return std::nullopt;
  return text;
}

}  // namespace kv::desktop::gtk
