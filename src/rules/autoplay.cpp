#include "rules/autoplay.hpp"

#include "rules/navigation_policy.hpp"
#include "rules/url.hpp"

namespace kv::rules {

Autoplay decideAutoplay(const AutoplayFacts& facts) {
  if (!facts.byClient || !facts.soundAsked) return Autoplay::muted;
  const auto url = parseUrl(facts.target);
  if (!url || (url->scheme != "http" && url->scheme != "https")) return Autoplay::muted;
  return sameHost(hostWithPort(facts.target), facts.siteHost) ? Autoplay::withSound
                                                              : Autoplay::muted;
}

}  // namespace kv::rules
