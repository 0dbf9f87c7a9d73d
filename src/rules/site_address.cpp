#include "rules/site_address.hpp"

#include <string>

#include "rules/release.hpp"
#include "rules/url.hpp"

namespace kv::rules {

bool isSiteAddress(std::string_view base) {
  const auto site = parseUrl(base);
  if (!site || (site->scheme != "http" && site->scheme != "https")) return false;
  if (!site->opaque.empty() || site->host.empty()) return false;
  // The window opens base + "/" and the release check asks below base: both must be usable.
  return parseUrl(std::string(base) + "/").has_value() && releaseDocumentUrl(base).has_value();
}

}  // namespace kv::rules
