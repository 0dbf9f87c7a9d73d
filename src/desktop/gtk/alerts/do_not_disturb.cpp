#define G_LOG_DOMAIN "kv-alerts-do-not-disturb"
#include "desktop/gtk/alerts/do_not_disturb.hpp"

#include <glib.h>
#include <glib/gstdio.h>

#include "desktop/gtk/base/private_dir.hpp"
#include "desktop/gtk/glib/glib_ptr.hpp"
#include "desktop/gtk/glib/user_file.hpp"

namespace kv::desktop::gtk {

namespace {

constexpr char fileName[] = "notifications.ini";
constexpr char group[] = "Notifications";
constexpr char key[] = "DoNotDisturb";

struct KeyFileFree {
  void operator()(GKeyFile* file) const noexcept { g_key_file_free(file); }
};
using KeyFilePtr = std::unique_ptr<GKeyFile, KeyFileFree>;

// The saved file as a key file; empty when it is absent or not a file of ours.
KeyFilePtr readKeyFile(const std::string& path, GKeyFileFlags flags) {
  KeyFilePtr file(g_key_file_new());
  const auto text = readUserFile(path);
  if (text) g_key_file_load_from_data(file.get(), text->data(), text->size(), flags, nullptr);
  return file;
}

}  // namespace

DoNotDisturb::DoNotDisturb(const std::string& appId)
    : DoNotDisturb(FromPath{}, GCharPtr(g_build_filename(g_get_user_state_dir(), appId.c_str(),
                                                         fileName, nullptr))
                                   .get()) {}

DoNotDisturb DoNotDisturb::atPath(std::string path) { return {FromPath{}, std::move(path)}; }

DoNotDisturb::DoNotDisturb(FromPath, std::string path) : path_(std::move(path)) { load(); }

void DoNotDisturb::load() {
  const KeyFilePtr file = readKeyFile(path_, G_KEY_FILE_NONE);
  GErrorHolder error;
  const gboolean value = g_key_file_get_boolean(file.get(), group, key, error.out());
  on_ = !error && value;
}

bool DoNotDisturb::set(bool on) {
  on_ = on;
  if (!makeOwnFolderFor(path_)) return false;
  // Other settings may share the file one day: keep what is there.
  const KeyFilePtr file = readKeyFile(path_, G_KEY_FILE_KEEP_COMMENTS);
  g_key_file_set_boolean(file.get(), group, key, on);
  gsize length = 0;
  GCharPtr text(g_key_file_to_data(file.get(), &length, nullptr));
  return text && g_file_set_contents_full(path_.c_str(), text.get(), static_cast<gssize>(length),
                                          G_FILE_SET_CONTENTS_CONSISTENT, 0600, nullptr);
}

}  // namespace kv::desktop::gtk
