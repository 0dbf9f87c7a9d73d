// An edit runs load, callback and save in turn on one GKeyFile, which the loaded result owns
// throughout. A load tells a missing file from an unusable one, and that difference decides
// whether an edit may overwrite what is there. Failures come back as enum values, and the debug
// lines give only the file's base name.
#define G_LOG_DOMAIN "kv-base-user-key-file"
#include "desktop/gtk/base/user_key_file.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "desktop/gtk/base/private_dir.hpp"
#include "desktop/gtk/glib/user_file.hpp"

namespace kv::desktop::gtk {

namespace {

bool isAbsent(const std::string& path) {
  struct stat info {};
  // lstat looks at a link itself, so a dangling link counts as there; an error other than ENOENT,
  // such as EACCES, does not prove absence either.
  return ::lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

// The file's own name, for the debug lines: never the folders above it.
std::string nameOf(const std::string& path) {
  return GCharPtr(g_path_get_basename(path.c_str())).get();
}

}  // namespace

LoadedKeyFile loadUserKeyFile(const std::string& path) {
  LoadedKeyFile loaded{KeyFilePtr(g_key_file_new()), KeyFileFound::readable};
  const auto text = readUserFile(path);
  if (!text) {
    // An empty result does not say why the read failed, so the name itself is checked.
    loaded.found = isAbsent(path) ? KeyFileFound::absent : KeyFileFound::broken;
    return loaded;
  }
  if (!g_key_file_load_from_data(loaded.keys.get(), text->data(), text->size(),
                                 G_KEY_FILE_KEEP_COMMENTS, nullptr)) {
    // What a failed parse leaves behind is no file's keys.
    loaded.keys.reset(g_key_file_new());
    loaded.found = KeyFileFound::broken;
  }
  return loaded;
}

KeyFileSaved saveUserKeyFile(const std::string& path, GKeyFile* keys) {
  // The folder comes first, since GLib's write does not create one.
  if (!makeOwnFolderFor(path)) {
    g_debug("%s not saved: its folder cannot be made", nameOf(path).c_str());
    return KeyFileSaved::noFolder;
  }
  gsize length = 0;
  const GCharPtr text(g_key_file_to_data(keys, &length, nullptr));
  // GLib's error text names the full path: the debug line says only which file.
  if (!text || !g_file_set_contents_full(path.c_str(), text.get(), static_cast<gssize>(length),
                                         G_FILE_SET_CONTENTS_CONSISTENT, 0600, nullptr)) {
    g_debug("%s not saved: the write or the rename failed", nameOf(path).c_str());
    return KeyFileSaved::notWritten;
  }
  return KeyFileSaved::saved;
}

KeyFileSaved editUserKeyFile(const std::string& path, IfBroken ifBroken,
                             const std::function<void(GKeyFile*)>& edit) {
  const LoadedKeyFile loaded = loadUserKeyFile(path);
  if (loaded.found == KeyFileFound::broken) {
    if (ifBroken == IfBroken::keep) {
      g_debug("%s left as it is: it is there but cannot be read", nameOf(path).c_str());
      return KeyFileSaved::brokenKept;
    }
    g_debug("%s replaced: it could not be read", nameOf(path).c_str());
  }
  // An absent file also gets here with no keys, so the first edit creates it. If edit throws,
  // nothing has been written yet.
  edit(loaded.keys.get());
  return saveUserKeyFile(path, loaded.keys.get());
}

}  // namespace kv::desktop::gtk
