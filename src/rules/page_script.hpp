#pragma once
#include <map>
#include <string>
#include <string_view>

#include "rules/release.hpp"

namespace kv::rules {

// The script run in the page: marks the document, diverts off-site links to the host,
// shows the client's version and, while one is known, the update button.
std::string pageScript(std::string_view siteBase, std::string_view version, const Update* update);

// Compact JSON of a map of strings, safe to place inside a script: "<", ">", "&",
// U+2028 and U+2029 escaped, invalid UTF-8 replaced by U+FFFD.
std::string scriptSafeJson(const std::map<std::string, std::string>& members);

// The host with any port of a site address; empty when it does not parse.
std::string hostOf(std::string_view address);

}  // namespace kv::rules
