/*
 * Tells whether a navigation merely repeats something just dropped, comparing its target with the
 * dropped items until one matches.
 */
#include "rules/drops.hpp"

#include <algorithm>

namespace kv::rules {

namespace {

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view space = " \t\r\n";
  const auto first = text.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

bool sameAddress(std::string_view target, std::string_view dropped) {
  dropped = trimmed(dropped);
  // Without this, a blank item would match an empty target or a bare "/".
  if (dropped.empty()) return false;
  if (target == dropped) return true;
  return target.size() == dropped.size() + 1 && target.back() == '/' &&
         target.substr(0, dropped.size()) == dropped;
}

}  // namespace

bool followsDrop(std::string_view target, const std::vector<std::string>& dropped) {
  return std::any_of(dropped.begin(), dropped.end(),
                     [&](const std::string& item) { return sameAddress(target, item); });
}

}  // namespace kv::rules
