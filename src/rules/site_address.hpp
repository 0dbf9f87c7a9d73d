#pragma once
#include <string_view>

namespace kv::rules {

// True when base can be the site the client shows and checks for releases: an absolute
// http or https address with a host, by the client's own URL rules, whose start page
// (base + "/") parses too. A scheme-less "kestravane.eu" or a blank in the host is not.
bool isSiteAddress(std::string_view base);

}  // namespace kv::rules
