#include "rules/external_url.hpp"

#include "rules/page_messages.hpp"
#include "rules/url.hpp"

namespace kv::rules {

std::string externalUrlToOpen(std::string_view message) {
  if (!message.starts_with(openMessagePrefix)) return {};
  const auto url = parseUrl(message.substr(openMessagePrefix.size()));
  if (!url || (url->scheme != "http" && url->scheme != "https")) return {};
  // An opaque http URL ("http:X") has no host; userinfo alone names nothing to open.
  if (!url->opaque.empty() || url->host.empty()) return {};
  // Rebuilt from the parsed parts, so nothing the page wrote reaches the opener unparsed.
  return writeUrl(*url);
}

}  // namespace kv::rules
