#include "client/update_action.hpp"

#include <string>

namespace kv::client {

void openUpdate(const LatestUpdate& latestUpdate, const OpenInBrowser& openInBrowser,
                std::string_view siteBase) {
  const auto update = latestUpdate.load();
  (void)openInBrowser(update ? update->downloadUrl : std::string(siteBase) + "/downloads");
}

}  // namespace kv::client
