/*
 * Compares origins to decide whether an authentication challenge may be answered.
 */
#include "rules/authentication.hpp"

namespace kv::rules {

bool mayAuthenticate(const AuthenticationFacts& facts) {
  if (!isOfOrigin(facts.mainFrameLoad, facts.site)) return false;
  return facts.forProxy || isOfOrigin(facts.challenger, facts.site);
}

bool mayAuthenticateInPopup(std::string_view challenger, std::string_view mainFrameLoad,
                            bool forProxy) {
  const auto load = originOf(mainFrameLoad);
  // Tested before forProxy, so without a load origin even a proxy challenge is refused.
  if (!load) return false;
  return forProxy || isOfOrigin(challenger, *load);
}

}  // namespace kv::rules
