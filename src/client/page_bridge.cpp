#include "client/page_bridge.hpp"

#include "shell/external.hpp"

namespace kv::client {

void handlePageMessage(const std::string& message, const OpenInBrowser& openInBrowser,
                       const LatestUpdate& latestUpdate) {
  if (!openInBrowser.bound()) return;
  if (message == "kv:update") {
    // Not passed through External: the release check already limited it to the site.
    if (const auto update = latestUpdate.load()) (void)openInBrowser(update->URL);
    return;
  }
  if (const std::string url = shell::External(message); !url.empty()) (void)openInBrowser(url);
}

}  // namespace kv::client
