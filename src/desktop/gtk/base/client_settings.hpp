#pragma once
#include <optional>
#include <string>
#include <vector>

#include "rules/sign_in.hpp"

namespace kv::desktop::gtk {

// The user's settings file, $XDG_CONFIG_HOME/<app id>/settings.ini. Every read and write of it
// goes through here, by way of user_key_file (a link, a FIFO or junk reads as no keys), and a
// write keeps every other key in the file as it was.
class ClientSettings final {
 public:
  explicit ClientSettings(std::string path) : path_(std::move(path)) {}
  static ClientSettings forApp(const std::string& appId);

  // [Spelling] Languages: the dictionaries the user chose in Edit > Spelling Languages;
  // nothing when the user never chose (or the file cannot be read).
  std::optional<std::vector<std::string>> spellingLanguages() const;
  // False when the file could not be written, or is there but unreadable (then it is left
  // alone rather than replaced by one holding only this key).
  bool saveSpellingLanguages(const std::vector<std::string>& tags) const;

  // [Settings] signInHosts: the identity providers the window may visit for the site's
  // sign-in ("idp.example; login.example:8443"); empty when the key or the file is missing.
  std::vector<kv::rules::SignInHost> signInHosts() const;

  const std::string& path() const noexcept { return path_; }

 private:
  std::string path_;
};

}  // namespace kv::desktop::gtk
