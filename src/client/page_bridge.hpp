#pragma once
#include <string>

#include "client/latest_update.hpp"
#include "client/open_in_browser.hpp"
#include "client/open_limit.hpp"

namespace kv::client {

// What a text the page script posted asks of the client.
struct PageRequest {
  enum class Kind { none, update, open };
  Kind kind = Kind::none;
  std::string url;  // for open: the address as the page wrote it
};

// "kv:update" is the update; "kv:open:" + URL an address to open; anything else nothing.
PageRequest readPageMessage(const std::string& message);

// Opens url in the browser when externalUrlToOpen accepts it (rebuilt from its parts); with a
// limit, an open past it is dropped. Nothing while the opener is not bound.
void openLink(const std::string& url, const OpenInBrowser& openInBrowser,
              OpenLimit* limit = nullptr);

// Handles one text a page posted: "kv:update" opens the known update's address as the
// release check made it; "kv:open:" + URL goes to openLink; anything else, and everything
// while the opener is not bound, does nothing. Results are ignored. With a limit, an open past
// it is dropped.
void handlePageMessage(const std::string& message, const OpenInBrowser& openInBrowser,
                       const LatestUpdate& latestUpdate, OpenLimit* limit = nullptr);

}  // namespace kv::client
