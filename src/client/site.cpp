/*
 * Picks the site address from its three sources and brings it to a form to which a path starting
 * with "/" can be appended.
 */
#include "client/site.hpp"

#include <array>

#include "rules/utf8.hpp"

namespace kv::client {

std::string firstNonEmpty(std::span<const std::string_view> candidates) {
  for (std::string_view candidate : candidates) {
    const std::string_view trimmed = rules::trimWhiteSpace(candidate);
    if (!trimmed.empty()) return std::string(trimmed);
  }
  return {};
}

std::string settleSiteBase(std::string_view flagUrl, std::string_view envUrl,
                           std::string_view builtInUrl) {
  // The order is the precedence: a blank flag falls through to the environment, then to the
  // built-in address.
  const std::array<std::string_view, 3> candidates{flagUrl, envUrl, builtInUrl};
  std::string base = firstNonEmpty(candidates);
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

}  // namespace kv::client
