#pragma once
#include <optional>
#include <string>

namespace kv::desktop::gtk {

// The address a window loads for url: absolute URLs as they are, a URL without a scheme
// ("/", "/x") against the internal origin; none when url cannot be parsed.
std::optional<std::string> resolveWindowUrl(const std::string& url);

}  // namespace kv::desktop::gtk
