#include "rules/downloads.hpp"

#include "rules/navigation_policy.hpp"

namespace kv::rules {

Download decideDownload(const DownloadFacts& facts) {
  if (facts.askedByUser) return Download::save;
  if (facts.frame == Frame::main && sameHost(facts.pageHost, facts.siteHost)) return Download::save;
  return Download::cancel;
}

}  // namespace kv::rules
