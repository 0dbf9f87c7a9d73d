// Makes folders for the user's own files in two kinds: fixed ones that stay, and a uniquely named
// temporary one that a PrivateDir deletes when it goes. An empty path in a PrivateDir means moved
// from or removed; write() then refuses and remove() does nothing.
#define G_LOG_DOMAIN "kv-base-private-dir"
#include "desktop/gtk/base/private_dir.hpp"

#include <fcntl.h>
#include <glib.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "desktop/gtk/glib/glib_ptr.hpp"

namespace kv::desktop::gtk {

// The mode applies only to folders made now. One that exists passes with the mode it has, so
// makePrivateFolder() checks further.
bool makeOwnFolder(const std::string& folder) {
  return g_mkdir_with_parents(folder.c_str(), 0700) == 0;
}

bool makeOwnFolderFor(const std::string& file) {
  const GCharPtr folder(g_path_get_dirname(file.c_str()));
  return makeOwnFolder(folder.get());
}

std::optional<std::string> makePrivateFolder(const std::string& path) {
  if (!makeOwnFolder(path)) return "cannot make " + path + ": " + std::strerror(errno);
  // O_NOFOLLOW | O_DIRECTORY: a link planted at the name is refused, not followed.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return "cannot open " + path + ": " + std::strerror(errno);
  struct stat info {};
  std::optional<std::string> error;
  // Owner and mode are read and changed through the open descriptor, so both concern the same
  // folder even if the name is swapped meanwhile. The mask includes the setuid, setgid and sticky
  // bits: 0700 is left alone, 0755 becomes 0700.
  if (::fstat(fd, &info) != 0 || info.st_uid != ::geteuid()) {
    error = path + " is not a folder of this user";
  } else if ((info.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0) {
    error = "cannot make " + path + " private: " + std::strerror(errno);
  }
  ::close(fd);
  return error;
}

std::optional<PrivateDir> PrivateDir::create(const std::string& prefix) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string base = runtime && *runtime ? runtime : g_get_tmp_dir();
  std::string pattern = base + "/" + prefix + "-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // mkdtemp picks an unused name and makes the folder with mode 0700 in one step.
  if (!mkdtemp(buffer.data())) return std::nullopt;
  return PrivateDir(std::string(buffer.data()));
}

PrivateDir::PrivateDir(PrivateDir&& other) noexcept : path_(std::exchange(other.path_, {})) {}

PrivateDir& PrivateDir::operator=(PrivateDir&& other) noexcept {
  if (this != &other) {
    // The folder held so far is deleted before the other's is taken over; the self-check above
    // keeps a self-move from deleting it.
    remove();
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

PrivateDir::~PrivateDir() { remove(); }

void PrivateDir::remove() noexcept {
  if (path_.empty()) return;
  // The error_code form reports failure without throwing for it, as a noexcept method needs; what
  // cannot be deleted is left behind.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
  path_.clear();
}

std::optional<std::string> PrivateDir::write(const std::string& name,
                                             std::span<const unsigned char> bytes) const {
  if (path_.empty()) return std::nullopt;
  std::string file = path_ + "/" + name;
  if (const auto slash = file.rfind('/'); slash > path_.size()) {
    if (!makeOwnFolder(file.substr(0, slash))) return std::nullopt;
  }
  GErrorHolder error;
  // GLib writes a temporary file and renames it over the target, so a reader finds the old or the
  // new content, not half of it.
  if (!g_file_set_contents(file.c_str(), reinterpret_cast<const gchar*>(bytes.data()),
                           static_cast<gssize>(bytes.size()), error.out())) {
    return std::nullopt;
  }
  return file;
}

}  // namespace kv::desktop::gtk
