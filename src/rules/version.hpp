#pragma once
#include <cstdint>
#include <optional>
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

}  // namespace kv::rules
