#pragma once
#include <string>

#include "client/latest_update.hpp"
#include "client/open_in_browser.hpp"

namespace kv::client {

// Handles one text a page posted: "kv:update" opens the known update's address as the
// release check made it; "kv:open:" + URL opens what externalUrlToOpen accepts; anything else, and
// everything while the opener is not bound, does nothing. Results are ignored.
void handlePageMessage(const std::string& message, const OpenInBrowser& openInBrowser,
                       const LatestUpdate& latestUpdate);

}  // namespace kv::client
