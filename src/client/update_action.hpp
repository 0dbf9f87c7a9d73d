#pragma once
#include <string_view>

#include "client/latest_update.hpp"
#include "client/open_in_browser.hpp"

namespace kv::client {

// The action of the tray's update entry: opens the known update's address, or the site's
// downloads page while none is known. Never runs a check itself; the result is ignored.
void openUpdate(const LatestUpdate& latestUpdate, const OpenInBrowser& openInBrowser,
                std::string_view siteBase);

}  // namespace kv::client
