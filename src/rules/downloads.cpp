/*
 * Decides whether a download is saved by comparing origins in a run of early returns. The order
 * matters: the user's own save is settled before any address is looked at.
 */
#include "rules/downloads.hpp"

namespace kv::rules {

namespace {

// "blob:https://site.test/…" belongs to the origin that made it.
std::optional<Origin> ownerOf(std::string_view address) {
  constexpr std::string_view blob = "blob:";
  if (address.substr(0, blob.size()) == blob) address.remove_prefix(blob.size());
  return originOf(address);
}

bool isOfSite(std::string_view address, const Origin& site) {
  const auto owner = ownerOf(address);
  return owner && *owner == site;
}

}  // namespace

Download decideDownload(const DownloadFacts& facts) {
  if (facts.askedByUser) return Download::save;
  if (!isOfSite(facts.page, facts.site)) return Download::cancel;
  if (!facts.frame) return isOfSite(facts.address, facts.site) ? Download::save : Download::cancel;
  if (*facts.frame != Frame::main) return Download::cancel;
  const std::string_view start = facts.chainStart.empty() ? facts.address : facts.chainStart;
  // The chain's start must be on the site, while the final address may be on another host but
  // still needs a web origin of its own.
  if (!isOfSite(start, facts.site) || !ownerOf(facts.address)) return Download::cancel;
  return Download::save;
}

}  // namespace kv::rules
