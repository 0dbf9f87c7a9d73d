/*
 * Opens the update's download address, or the downloads page when no update is known.
 */
#include "client/update_action.hpp"

#include <string>

#include "rules/release.hpp"

namespace kv::client {

void openUpdate(const LatestUpdate& latestUpdate, const OpenInBrowser& openInBrowser,
                std::string_view siteBase) {
  // Loaded once, so the test and the address use the same record even if the monitor replaces it
  // meanwhile.
  const auto update = latestUpdate.load();
  (void)openInBrowser(update ? update->downloadUrl : rules::downloadsPageOf(siteBase));
}

}  // namespace kv::client
