#pragma once
#include <string_view>

namespace kv::rules {

// Whether a page may put notifications on the desktop, or show the site's unread count: only
// a page of the site's own origin (kv::rules::Origin). Every other origin is refused.
bool mayNotify(std::string_view siteBase, std::string_view pageUrl);

}  // namespace kv::rules
