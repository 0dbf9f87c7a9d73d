#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv::rules {

// A release's number triple; suffixes such as "-rc1" or "+build.7" never survive.
struct VersionTriple {
  std::int64_t major = 0;
  std::int64_t minor = 0;
  std::int64_t patch = 0;
  auto operator<=>(const VersionTriple&) const = default;
};

// Reads "v1.2.3-rc1" and the like into its triple; nothing when the text is not a version.
std::optional<VersionTriple> parseVersion(std::string_view text);

// True when candidate is a strictly greater version than current; false when either is not
// a version.
bool isNewerVersion(std::string_view candidate, std::string_view current);

// What the page's update button says before the version: the site's page is not translated.
// (The tray's item says the same in the user's language, from the catalogue's
// "Update to v{name}".)
inline constexpr std::string_view updateLabelPrefix = "Update to v";

// The longest version text a label or a notice shows: updateLabelPrefix and "Version … is
// available." stay within 64 characters.
inline constexpr std::size_t shownVersionLimit = 41;

// The version of a release as labels and notices show it: the number triple, with its
// pre-release and build suffix when that is made of semantic version identifiers (letters,
// digits, "-", ".") and the whole fits shownVersionLimit. Whatever else a tag carries (words,
// markup, a phone number) is never shown. Empty when text is not a version.
std::string shownVersion(std::string_view text);

}  // namespace kv::rules
