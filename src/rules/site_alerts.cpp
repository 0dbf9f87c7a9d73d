#include "rules/site_alerts.hpp"

#include <algorithm>
#include <cctype>
#include <string>

#include "rules/url.hpp"

namespace kv::rules {

namespace {

bool sameText(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::tolower(x) == std::tolower(y);
  });
}

// The port a URL names or implies, so "http://x" and "http://x:80" are one origin.
std::string hostAndPort(const Url& url) {
  const auto bracket = url.host.rfind(']');  // an IPv6 literal has colons of its own
  const auto colon = url.host.rfind(':');
  if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket))
    return url.host;
  return url.host + (url.scheme == "https" ? ":443" : ":80");
}

}  // namespace

bool mayNotify(std::string_view siteBase, std::string_view pageUrl) {
  const auto site = parseUrl(siteBase);
  const auto page = parseUrl(pageUrl);
  if (!site || !page || site->host.empty() || page->host.empty()) return false;
  if (page->scheme != "http" && page->scheme != "https") return false;
  if (page->hasUserinfo) return false;
  return page->scheme == site->scheme && sameText(hostAndPort(*page), hostAndPort(*site));
}

}  // namespace kv::rules
