#define G_LOG_DOMAIN "kv-base-client-settings"
#include "desktop/gtk/base/client_settings.hpp"

#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include "desktop/gtk/glib/glib_ptr.hpp"
#include "desktop/gtk/glib/user_file.hpp"

namespace kv::desktop::gtk {
namespace {

constexpr char spellingGroup[] = "Spelling";
constexpr char languagesKey[] = "Languages";

struct KeyFileFree {
  void operator()(GKeyFile* file) const noexcept { g_key_file_free(file); }
};
using KeyFilePtr = std::unique_ptr<GKeyFile, KeyFileFree>;

// The file as a key file; nothing when it is absent or not one the client may read.
KeyFilePtr load(const std::string& path) {
  const auto text = readUserFile(path);
  if (!text) return nullptr;
  KeyFilePtr file(g_key_file_new());
  if (!g_key_file_load_from_data(file.get(), text->data(), text->size(), G_KEY_FILE_KEEP_COMMENTS,
                                 nullptr))
    return nullptr;
  return file;
}

bool isAbsent(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

}  // namespace

ClientSettings ClientSettings::forApp(const std::string& appId) {
  return ClientSettings(
      GCharPtr(g_build_filename(g_get_user_config_dir(), appId.c_str(), "settings.ini", nullptr))
          .get());
}

std::optional<std::vector<std::string>> ClientSettings::spellingLanguages() const {
  const KeyFilePtr file = load(path_);
  if (!file) return {};
  if (!g_key_file_has_key(file.get(), spellingGroup, languagesKey, nullptr)) return {};
  gsize count = 0;
  gchar** list =
      g_key_file_get_string_list(file.get(), spellingGroup, languagesKey, &count, nullptr);
  std::vector<std::string> tags;
  for (gsize i = 0; list && i < count; ++i) tags.emplace_back(list[i]);
  g_strfreev(list);
  return tags;
}

bool ClientSettings::saveSpellingLanguages(const std::vector<std::string>& tags) const {
  GCharPtr folder(g_path_get_dirname(path_.c_str()));
  if (g_mkdir_with_parents(folder.get(), 0700) != 0) return false;
  KeyFilePtr file = load(path_);
  if (!file) {
    if (!isAbsent(path_)) return false;
    file.reset(g_key_file_new());
  }
  std::vector<const gchar*> list;
  for (const std::string& tag : tags) list.push_back(tag.c_str());
  g_key_file_set_string_list(file.get(), spellingGroup, languagesKey, list.data(), list.size());
  gsize length = 0;
  GCharPtr text(g_key_file_to_data(file.get(), &length, nullptr));
  return text && g_file_set_contents_full(path_.c_str(), text.get(), static_cast<gssize>(length),
                                          G_FILE_SET_CONTENTS_CONSISTENT, 0600, nullptr);
}

std::vector<kv::rules::SignInHost> ClientSettings::signInHosts() const {
  const KeyFilePtr file = load(path_);
  if (!file) return {};
  const GCharPtr value(g_key_file_get_string(file.get(), "Settings", "signInHosts", nullptr));
  if (!value) return {};
  auto hosts = kv::rules::parseSignInHosts(value.get());
  g_debug("sign-in list read: %zu host(s)", hosts.size());
  return hosts;
}

}  // namespace kv::desktop::gtk
