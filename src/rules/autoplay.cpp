/*
 * Grants sound only when both flags hold and the target shares the site's origin.
 */
#include "rules/autoplay.hpp"

namespace kv::rules {

Autoplay decideAutoplay(const AutoplayFacts& facts) {
  if (!facts.byClient || !facts.soundAsked) return Autoplay::muted;
  return isOfOrigin(facts.target, facts.site) ? Autoplay::withSound : Autoplay::muted;
}

}  // namespace kv::rules
