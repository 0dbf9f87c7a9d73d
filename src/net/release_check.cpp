// Builds the release address from base, fetches the document and has the release rules judge it
// against current and platform.
#define G_LOG_DOMAIN "kv-net-release-check"
#include "net/release_check.hpp"

#include <glib.h>

#include <exception>
#include <optional>
#include <string>

namespace kv::net {

rules::CheckResult checkForUpdate(const CheckContext& context, const HttpClient* client,
                                  std::string_view base, std::string_view current,
                                  std::string_view platform) {
  // Failures are values: whatever goes wrong below ends as (none, false).
  try {
    const std::optional<std::string> url = rules::releaseDocumentUrl(base);
    if (!url) return {};
    const std::optional<std::string> body = fetchReleaseDocument(context, client, *url);
    // A stop or a passed deadline also lands here and ends without a log line, unlike the
    // exceptions below.
    if (!body) return {};
    // The fetch may have cut the body at releaseBodyLimit, so the text judged can be incomplete.
    return rules::updateFromRelease(*body, base, current, platform);
  } catch (const std::exception& error) {
    g_warning("checking for an update failed: %s", error.what());
    return {};
  } catch (...) {
    g_warning("checking for an update failed: an unknown exception");
    return {};
  }
}

}  // namespace kv::net
