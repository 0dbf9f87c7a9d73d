// Turns one key of the user's settings file into parsed hosts; a failure at any step gives an
// empty list, so the caller cannot tell a broken file from an unset key.
#define G_LOG_DOMAIN "kv-app-sign-in-hosts"
#include "desktop/gtk/app/sign_in_hosts.hpp"

#include <glib.h>

#include <memory>

#include "desktop/gtk/glib/glib_ptr.hpp"
#include "desktop/gtk/glib/user_file.hpp"

namespace kv::desktop::gtk {

namespace {

// Lets unique_ptr free the key file on every return path below.
struct KeyFileFree {
  void operator()(GKeyFile* file) const noexcept { g_key_file_free(file); }
};

}  // namespace

std::vector<kv::rules::SignInHost> loadSignInHosts(const std::string& appId) {
  const GCharPtr path(
      g_build_filename(g_get_user_config_dir(), appId.c_str(), "settings.ini", nullptr));
  const auto text = readUserFile(path.get());
  const std::unique_ptr<GKeyFile, KeyFileFree> file(g_key_file_new());
  // text is tested first, so it is not dereferenced when the read gave nothing.
  if (!text || !g_key_file_load_from_data(file.get(), text->data(), text->size(), G_KEY_FILE_NONE,
                                          nullptr)) {
    return {};
  }
  const GCharPtr value(g_key_file_get_string(file.get(), "Settings", "signInHosts", nullptr));
  if (!value) return {};
  auto hosts = kv::rules::parseSignInHosts(value.get());
  g_debug("sign-in list read: %zu host(s)", hosts.size());
  return hosts;
}

}  // namespace kv::desktop::gtk
