/*
 * Owns one uniquely named temporary folder, whose stored path is also the mark of ownership. An
 * empty path means nothing is owned, so a move empties its source and the folder is deleted by its
 * last holder alone.
 */
#include "desktop/gtk/app/private_dir.hpp"

#include <glib.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "desktop/gtk/glib/glib_ptr.hpp"

namespace kv::desktop::gtk {

std::optional<PrivateDir> PrivateDir::create(const std::string& prefix) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string base = runtime && *runtime ? runtime : g_get_tmp_dir();
  std::string pattern = base + "/" + prefix + "-XXXXXX";
  // mkdtemp overwrites the six X's in place, so it needs a writable, NUL-terminated copy of the
  // pattern.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) return std::nullopt;
  return PrivateDir(std::string(buffer.data()));
}

PrivateDir::PrivateDir(PrivateDir&& other) noexcept : path_(std::exchange(other.path_, {})) {}

PrivateDir& PrivateDir::operator=(PrivateDir&& other) noexcept {
  if (this != &other) {
    remove();
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

PrivateDir::~PrivateDir() { remove(); }

void PrivateDir::remove() noexcept {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
  path_.clear();
}

std::optional<std::string> PrivateDir::write(const std::string& name,
                                             std::span<const unsigned char> bytes) const {
  if (path_.empty()) return std::nullopt;
  std::string file = path_ + "/" + name;
  // For a plain name the last slash sits at path_.size(); further right means subfolders. With
  // path_ "/run/a" (length 6), "x.png" gives 6 and skips this, while "icons/x.png" gives 12 and
  // makes "/run/a/icons".
  if (const auto slash = file.rfind('/'); slash > path_.size()) {
    if (g_mkdir_with_parents(file.substr(0, slash).c_str(), 0700) != 0) return std::nullopt;
  }
  GErrorHolder error;
  if (!g_file_set_contents(file.c_str(), reinterpret_cast<const gchar*>(bytes.data()),
                           static_cast<gssize>(bytes.size()), error.out())) {
    return std::nullopt;
  }
  return file;
}

}  // namespace kv::desktop::gtk
