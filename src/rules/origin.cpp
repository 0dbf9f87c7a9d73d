#include "rules/origin.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "rules/url.hpp"

namespace kv::rules {

namespace {

unsigned defaultPort(std::string_view scheme) { return scheme == "https" ? 443 : 80; }

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

std::string Origin::text() const {
  std::string out = scheme + "://" + host;
  // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on ":" + string.
  if (port != defaultPort(scheme)) out.append(":").append(std::to_string(port));
  return out;
}

std::optional<Origin> originOf(std::string_view address) {
  // Only the scheme and the authority make an origin: what follows is the page's to spell (the
  // engine loads "/100%/x"), and user info, as on the web, belongs to no origin.
  const std::optional<Url> url = parseUrl(schemeAndAuthority(address));
  if (!url || (url->scheme != "http" && url->scheme != "https")) return std::nullopt;
  if (!url->opaque.empty() || url->host.empty()) return std::nullopt;

  // The parser keeps the port on the host; an IPv6 literal has colons of its own.
  std::string_view hostPort = url->host;
  const auto bracket = hostPort.rfind(']');
  const auto colon = hostPort.rfind(':');
  std::string_view host = hostPort;
  unsigned port = defaultPort(url->scheme);
  if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
    host = hostPort.substr(0, colon);
    const std::string_view digits = hostPort.substr(colon + 1);
    if (!digits.empty()) {
      const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
      if (error != std::errc() || end != digits.data() + digits.size() || port == 0 || port > 65535)
        return std::nullopt;
    }
  }
  if (host.empty()) return std::nullopt;
  return Origin{url->scheme, lowerCase(std::string(host)), port};
}

bool isOfOrigin(std::string_view address, const Origin& origin) {
  const auto other = originOf(address);
  return other && *other == origin;
}

}  // namespace kv::rules
