#pragma once
#include <string_view>

namespace kv::rules {

// Whether a page may put notifications on the desktop: only a page of the site itself,
// the same scheme, host and port as siteBase. Every other origin is refused.
bool mayNotify(std::string_view siteBase, std::string_view pageUrl);

}  // namespace kv::rules
