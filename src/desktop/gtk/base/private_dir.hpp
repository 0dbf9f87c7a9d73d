#pragma once
#include <optional>
#include <span>
#include <string>

namespace kv::desktop::gtk {

// The client's folders on disk (settings, web data, downloads) are the user's alone.

// Makes folder and its missing parents, each new one 0700; an existing folder is left as it
// is (the user's Downloads, say). False when it cannot be made.
bool makeOwnFolder(const std::string& folder);
// The same for the folder that holds file.
bool makeOwnFolderFor(const std::string& file);

// Makes path like makeOwnFolder and leaves it 0700, tightening an existing folder of the
// user's own that is open to others: for data no other user may read. An error text when it
// is not a folder of this user or cannot be made private.
std::optional<std::string> makePrivateFolder(const std::string& path);

// A folder of this run's own (mode 0700, made by mkdtemp) for the images that desktop
// services want as files. Removed with everything in it when this goes away.
class PrivateDir final {
 public:
  // Under $XDG_RUNTIME_DIR, else the GLib temporary directory; none when it cannot be made.
  static std::optional<PrivateDir> create(const std::string& prefix);

  PrivateDir(const PrivateDir&) = delete;
  PrivateDir& operator=(const PrivateDir&) = delete;
  PrivateDir(PrivateDir&& other) noexcept;
  PrivateDir& operator=(PrivateDir&& other) noexcept;
  ~PrivateDir();

  const std::string& path() const noexcept { return path_; }
  // Writes bytes to the file name in this folder, making the folders a name with "/" in it
  // names; the full path, or none on failure.
  std::optional<std::string> write(const std::string& name,
                                   std::span<const unsigned char> bytes) const;

 private:
  explicit PrivateDir(std::string path) : path_(std::move(path)) {}
  void remove() noexcept;
  std::string path_;
};

}  // namespace kv::desktop::gtk
