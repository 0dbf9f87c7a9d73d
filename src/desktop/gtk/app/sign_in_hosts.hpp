#pragma once
#include <string>
#include <vector>

#include "rules/sign_in.hpp"

namespace kv::desktop::gtk {

// The user's sign-in list: `signInHosts` in the [Settings] group of
// $XDG_CONFIG_HOME/<appId>/settings.ini ("idp.example; login.example:8443"). Empty when the
// file, the group or the key is missing or unreadable (the file is read by readUserFile).
std::vector<kv::rules::SignInHost> loadSignInHosts(const std::string& appId);

}  // namespace kv::desktop::gtk
