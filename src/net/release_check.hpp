#pragma once
#include <string_view>

#include "net/release_fetch.hpp"
#include "rules/release.hpp"

namespace kv::net {

// Asks base + "/api/v1/release" for the newest release and judges the answer by the release
// rules. Every failure is (none, false).
rules::CheckResult checkForUpdate(const CheckContext& context, const HttpClient* client,
                                  std::string_view base, std::string_view current,
                                  std::string_view platform);

}  // namespace kv::net
