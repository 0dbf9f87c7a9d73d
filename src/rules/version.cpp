#include "rules/version.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <system_error>

namespace kv::rules {
namespace {

// The Unicode White_Space characters, as UTF-8. Trimming compares whole sequences, so a
// stray byte of a broken sequence is never taken for a blank.
constexpr std::array<std::string_view, 25> kWhiteSpace = {
    "\t",     "\n",     "\v",     "\f",     "\r",     " ",      "\u0085", "\u00A0", "\u1680",
    "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006", "\u2007", "\u2008",
    "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000",
};

std::string_view trimWhiteSpace(std::string_view text) {
  for (bool trimmed = true; trimmed;) {
    trimmed = false;
    for (std::string_view blank : kWhiteSpace) {
      if (text.starts_with(blank)) {
        text.remove_prefix(blank.size());
        trimmed = true;
      }
      if (text.ends_with(blank)) {
        text.remove_suffix(blank.size());
        trimmed = true;
      }
    }
  }
  return text;
}

// A non-empty run of ASCII digits up to 2^63 - 1; leading zeros carry no meaning.
std::optional<std::int64_t> readPiece(std::string_view piece) {
  if (piece.empty()) return std::nullopt;
  for (char c : piece) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  if (error != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<VersionTriple> parseVersion(std::string_view text) {
  text = trimWhiteSpace(text);
  if (text.starts_with('v')) text.remove_prefix(1);
  // Pre-release and build suffixes never count; other white space inside does not cut.
  if (const auto cut = text.find_first_of("-+ "); cut != std::string_view::npos) {
    text = text.substr(0, cut);
  }

  // Empty pieces count, so "1.2.3." has four and fails.
  if (std::count(text.begin(), text.end(), '.') != 2) return std::nullopt;
  const auto firstDot = text.find('.');
  const auto secondDot = text.find('.', firstDot + 1);
  const auto major = readPiece(text.substr(0, firstDot));
  const auto minor = readPiece(text.substr(firstDot + 1, secondDot - firstDot - 1));
  const auto patch = readPiece(text.substr(secondDot + 1));
  if (!major || !minor || !patch) return std::nullopt;
  return VersionTriple{*major, *minor, *patch};
}

bool isNewerVersion(std::string_view candidate, std::string_view current) {
  const auto candidateTriple = parseVersion(candidate);
  const auto currentTriple = parseVersion(current);
  if (!candidateTriple || !currentTriple) return false;
  return *candidateTriple > *currentTriple;
}

}  // namespace kv::rules
