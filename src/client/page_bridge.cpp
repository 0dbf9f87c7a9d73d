#include "client/page_bridge.hpp"

#include "rules/external_url.hpp"
#include "rules/page_messages.hpp"

namespace kv::client {

void handlePageMessage(const std::string& message, const OpenInBrowser& openInBrowser,
                       const LatestUpdate& latestUpdate, OpenLimit* limit) {
  if (!openInBrowser.bound()) return;
  const auto open = [&](const std::string& url) {
    if (!limit || limit->take()) (void)openInBrowser(url);
  };
  if (message == rules::updateMessage) {
    // Not passed through externalUrlToOpen: the release check already limited it to the site.
    if (const auto update = latestUpdate.load()) open(update->downloadUrl);
    return;
  }
  if (const std::string url = rules::externalUrlToOpen(message); !url.empty()) open(url);
}

}  // namespace kv::client
