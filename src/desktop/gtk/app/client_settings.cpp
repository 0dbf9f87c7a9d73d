#define G_LOG_DOMAIN "kv-app-client-settings"
#include "desktop/gtk/app/client_settings.hpp"

#include <glib.h>
#include <glib/gstdio.h>

#include <memory>

#include "desktop/gtk/glib/glib_ptr.hpp"

namespace kv::desktop::gtk {
namespace {

constexpr char spellingGroup[] = "Spelling";
constexpr char languagesKey[] = "Languages";

struct KeyFileFree {
  void operator()(GKeyFile* file) const noexcept { g_key_file_free(file); }
};
using KeyFilePtr = std::unique_ptr<GKeyFile, KeyFileFree>;

}  // namespace

ClientSettings ClientSettings::forApp(const std::string& appId) {
  return ClientSettings(
      GCharPtr(g_build_filename(g_get_user_config_dir(), appId.c_str(), "settings.ini", nullptr))
          .get());
}

std::optional<std::vector<std::string>> ClientSettings::spellingLanguages() const {
  KeyFilePtr file(g_key_file_new());
  if (!g_key_file_load_from_file(file.get(), path_.c_str(), G_KEY_FILE_NONE, nullptr)) return {};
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
  KeyFilePtr file(g_key_file_new());
  GErrorHolder error;
  if (!g_key_file_load_from_file(file.get(), path_.c_str(), G_KEY_FILE_KEEP_COMMENTS,
                                 error.out()) &&
      !g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_NOENT)) {
    return false;
  }
  std::vector<const gchar*> list;
  for (const std::string& tag : tags) list.push_back(tag.c_str());
  g_key_file_set_string_list(file.get(), spellingGroup, languagesKey, list.data(), list.size());
  gsize length = 0;
  GCharPtr text(g_key_file_to_data(file.get(), &length, nullptr));
  return text && g_file_set_contents_full(path_.c_str(), text.get(), static_cast<gssize>(length),
                                          G_FILE_SET_CONTENTS_CONSISTENT, 0600, nullptr);
}

}  // namespace kv::desktop::gtk
