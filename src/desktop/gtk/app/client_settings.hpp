#pragma once
#include <optional>
#include <string>
#include <vector>

namespace kv::desktop::gtk {

// The user's settings file, $XDG_CONFIG_HOME/<app id>/settings.ini. Every read and write of it
// goes through here, and a write keeps every other key in the file as it was.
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

  const std::string& path() const noexcept { return path_; }

 private:
  std::string path_;
};

}  // namespace kv::desktop::gtk
