#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace kv::rules {

// Who a web address belongs to: its scheme, its host in lower case and its port with the
// scheme's default filled in, so "HTTPS://Site.test" and "https://site.test:443" are one
// origin and "http://site.test" is another. The client's one answer to "is this the site?".
struct Origin {
  std::string scheme;  // "http" or "https"
  std::string host;    // lower case; an IPv6 literal keeps its brackets
  unsigned port = 0;   // never 0 in an origin made by originOf

  bool operator==(const Origin&) const = default;

  // "https://site.test", "http://127.0.0.1:8080": the port only when it is not the default.
  std::string text() const;
};

// The origin of an http(s) address with a host, judged by its scheme and authority alone (user
// information is no part of it); nothing for any other scheme, a relative address, or a
// malformed scheme, host or port.
std::optional<Origin> originOf(std::string_view address);

// Whether address belongs to origin.
bool isOfOrigin(std::string_view address, const Origin& origin);

}  // namespace kv::rules
