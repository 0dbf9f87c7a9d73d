#include "rules/version.hpp"

#include <algorithm>
#include <charconv>
#include <string>
#include <system_error>

#include "rules/utf8.hpp"

namespace kv::rules {
namespace {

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

std::string shownVersion(std::string_view text) {
  const auto triple = parseVersion(text);
  if (!triple) return {};
  std::string shown = std::to_string(triple->major) + "." + std::to_string(triple->minor) + "." +
                      std::to_string(triple->patch);
  // Numbers that long are no real release; cut, the ellipsis counted as one character.
  if (shown.size() > shownVersionLimit) return shown.substr(0, shownVersionLimit - 1) + "\u2026";

  // The suffix as written after the triple: "-rc.1", "+build.7", "-beta+exp.sha.5114f85".
  text = trimWhiteSpace(text);
  if (text.starts_with('v')) text.remove_prefix(1);
  const auto cut = text.find_first_of("-+ ");
  if (cut == std::string_view::npos || text[cut] == ' ') return shown;
  const std::string_view suffix = text.substr(cut);
  const auto identifierChar = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
           c == '.' || c == '+';
  };
  const bool wellFormed = suffix.size() > 1 && std::ranges::all_of(suffix, identifierChar) &&
                          suffix.find("..") == std::string_view::npos &&
                          std::count(suffix.begin(), suffix.end(), '+') <= 1 &&
                          !suffix.ends_with('.') && !suffix.ends_with('-') &&
                          !suffix.ends_with('+') && suffix.substr(1, 1) != "." &&
                          suffix.substr(1, 1) != "+";
  if (wellFormed && shown.size() + suffix.size() <= shownVersionLimit) shown += suffix;
  return shown;
}

}  // namespace kv::rules
