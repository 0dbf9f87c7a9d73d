// Answers each question by loading the settings file afresh, so an edit made by hand shows at the
// next call. The object holds just the path, and saving changes one key inside the loaded file.
#define G_LOG_DOMAIN "kv-base-client-settings"
#include "desktop/gtk/base/client_settings.hpp"

#include <glib.h>

#include "desktop/gtk/base/user_key_file.hpp"
#include "desktop/gtk/glib/glib_ptr.hpp"

namespace kv::desktop::gtk {
namespace {

constexpr char spellingGroup[] = "Spelling";
constexpr char languagesKey[] = "Languages";

}  // namespace

ClientSettings ClientSettings::forApp(const std::string& appId) {
  return ClientSettings(
      GCharPtr(g_build_filename(g_get_user_config_dir(), appId.c_str(), "settings.ini", nullptr))
          .get());
}

std::optional<std::vector<std::string>> ClientSettings::spellingLanguages() const {
  const LoadedKeyFile loaded = loadUserKeyFile(path_);
  GKeyFile* file = loaded.keys.get();
  // An absent key gives nullopt, while a key with an empty list gives an empty vector: "never
  // chosen" and "chose none" stay apart.
  if (!g_key_file_has_key(file, spellingGroup, languagesKey, nullptr)) return {};
  gsize count = 0;
  gchar** list = g_key_file_get_string_list(file, spellingGroup, languagesKey, &count, nullptr);
  std::vector<std::string> tags;
  // list is null when GLib cannot decode the value; the result is then an empty vector, and
  // g_strfreev accepts null.
  for (gsize i = 0; list && i < count; ++i) tags.emplace_back(list[i]);
  g_strfreev(list);
  return tags;
}

bool ClientSettings::saveSpellingLanguages(const std::vector<std::string>& tags) const {
  // The file holds the user's own choices (the sign-in list, say): one that cannot be read is
  // left for the user to mend rather than replaced by a file with only this key.
  return editUserKeyFile(path_, IfBroken::keep, [&](GKeyFile* file) {
           // These pointers borrow from tags, which outlives the edit. GLib joins them into one
           // value: "en_US" and "de_DE" are stored as "en_US;de_DE;".
           std::vector<const gchar*> list;
           for (const std::string& tag : tags) list.push_back(tag.c_str());
           g_key_file_set_string_list(file, spellingGroup, languagesKey, list.data(), list.size());
         }) == KeyFileSaved::saved;
}

std::vector<kv::rules::SignInHost> ClientSettings::signInHosts() const {
  const LoadedKeyFile loaded = loadUserKeyFile(path_);
  const GCharPtr value(
      g_key_file_get_string(loaded.keys.get(), "Settings", "signInHosts", nullptr));
  if (!value) return {};
  auto hosts = kv::rules::parseSignInHosts(value.get());
  g_debug("sign-in list read: %zu host(s)", hosts.size());
  return hosts;
}

}  // namespace kv::desktop::gtk
