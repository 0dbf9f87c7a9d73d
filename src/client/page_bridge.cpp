#include "client/page_bridge.hpp"

#include "rules/external_url.hpp"
#include "rules/page_messages.hpp"

namespace kv::client {

void handlePageMessage(const std::string& message, const OpenInBrowser& openInBrowser,
                       const LatestUpdate& latestUpdate) {
  if (!openInBrowser.bound()) return;
  if (message == rules::updateMessage) {
    // Not passed through externalUrlToOpen: the release check already limited it to the site.
    if (const auto update = latestUpdate.load()) (void)openInBrowser(update->downloadUrl);
    return;
  }
  if (const std::string url = rules::externalUrlToOpen(message); !url.empty())
    (void)openInBrowser(url);
}

}  // namespace kv::client
