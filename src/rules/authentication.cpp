#include "rules/authentication.hpp"

namespace kv::rules {

bool mayAuthenticate(const AuthenticationFacts& facts) {
  return !facts.forProxy && isOfOrigin(facts.challenger, facts.site) &&
         isOfOrigin(facts.mainFrameLoad, facts.site);
}

}  // namespace kv::rules
