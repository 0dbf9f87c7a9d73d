#define G_LOG_DOMAIN "kv-alerts-do-not-disturb"
#include "desktop/gtk/alerts/do_not_disturb.hpp"

#include <glib.h>

#include "desktop/gtk/base/user_key_file.hpp"
#include "desktop/gtk/glib/glib_ptr.hpp"

namespace kv::desktop::gtk {

namespace {

constexpr char fileName[] = "notifications.ini";
constexpr char group[] = "Notifications";
constexpr char key[] = "DoNotDisturb";

}  // namespace

DoNotDisturb::DoNotDisturb(const std::string& appId)
    : DoNotDisturb(FromPath{}, GCharPtr(g_build_filename(g_get_user_state_dir(), appId.c_str(),
                                                         fileName, nullptr))
                                   .get()) {}

DoNotDisturb DoNotDisturb::atPath(std::string path) { return {FromPath{}, std::move(path)}; }

DoNotDisturb::DoNotDisturb(FromPath, std::string path) : path_(std::move(path)) { load(); }

void DoNotDisturb::load() {
  const LoadedKeyFile loaded = loadUserKeyFile(path_);
  GErrorHolder error;
  const gboolean value = g_key_file_get_boolean(loaded.keys.get(), group, key, error.out());
  on_ = !error && value;
}

bool DoNotDisturb::set(bool on) {
  on_ = on;
  // The file is the client's own record of a menu switch, not a file the user writes: a broken
  // one is replaced, else the switch could never be saved again. Other keys may share the file
  // one day: the edit keeps them.
  return editUserKeyFile(path_, IfBroken::replace, [on](GKeyFile* file) {
           g_key_file_set_boolean(file, group, key, on);
         }) == KeyFileSaved::saved;
}

}  // namespace kv::desktop::gtk
