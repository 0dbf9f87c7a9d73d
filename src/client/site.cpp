#include "client/site.hpp"

#include <array>

#include "client/utf8.hpp"

namespace kv::client {

std::string_view trimWhiteSpace(std::string_view text) {
  // Decoding forwards finds the ends without guessing where a sequence starts backwards;
  // invalid bytes count as text.
  std::size_t first = text.size(), last = 0;
  for (std::size_t at = 0; at < text.size();) {
    const DecodedCodePoint decoded = decodeCodePoint(text, at);
    if (!decoded.valid || !isWhiteSpace(decoded.codePoint)) {
      if (first == text.size()) first = at;
      last = at + decoded.width;
    }
    at += decoded.width;
  }
  return first == text.size() ? std::string_view{} : text.substr(first, last - first);
}

std::string firstNonEmpty(std::span<const std::string_view> candidates) {
  for (std::string_view candidate : candidates) {
    const std::string_view trimmed = trimWhiteSpace(candidate);
    if (!trimmed.empty()) return std::string(trimmed);
  }
  return {};
}

std::string settleSiteBase(std::string_view flagUrl, std::string_view envUrl,
                           std::string_view builtInUrl) {
  const std::array<std::string_view, 3> candidates{flagUrl, envUrl, builtInUrl};
  std::string base = firstNonEmpty(candidates);
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

}  // namespace kv::client
