#pragma once
#include <string>
#include <string_view>

namespace kv::rules {

// The URL that an open message ("kv:open:" + URL) may hand to the browser, rebuilt from
// its parsed parts: only http or https with a host. Empty for anything else.
std::string externalUrlToOpen(std::string_view message);

}  // namespace kv::rules
