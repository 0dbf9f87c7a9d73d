#include "rules/authentication.hpp"

namespace kv::rules {

bool mayAuthenticate(const AuthenticationFacts& facts) {
  if (!isOfOrigin(facts.mainFrameLoad, facts.site)) return false;
  return facts.forProxy || isOfOrigin(facts.challenger, facts.site);
}

}  // namespace kv::rules
