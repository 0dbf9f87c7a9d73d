#pragma once
#include <string>

#include "client/latest_update.hpp"
#include "client/open_in_browser.hpp"
#include "client/open_limit.hpp"

namespace kv::client {

// Handles one text a page posted: "kv:update" opens the known update's address as the
// release check made it; "kv:open:" + URL opens what externalUrlToOpen accepts; anything else,
// and everything while the opener is not bound, does nothing. Results are ignored. With a
// limit, an open past it is dropped.
void handlePageMessage(const std::string& message, const OpenInBrowser& openInBrowser,
                       const LatestUpdate& latestUpdate, OpenLimit* limit = nullptr);

}  // namespace kv::client
