#pragma once
#include <span>
#include <string>
#include <string_view>

namespace kv::client {

// The first candidate that is not blank, trimmed; empty when there is none.
std::string firstNonEmpty(std::span<const std::string_view> candidates);

// The site address: the first of -url, KESTRAVANE_URL and the built-in default that is not
// blank, trimmed, with every trailing "/" removed. Nothing else is checked.
std::string settleSiteBase(std::string_view flagUrl, std::string_view envUrl,
                           std::string_view builtInUrl);

}  // namespace kv::client
