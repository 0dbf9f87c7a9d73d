#pragma once
#include <span>
#include <string>

namespace kv::rules {

// How one request reaches its address, as the desktop's proxy settings say.
struct ProxyRoute {
  enum class Kind {
    direct,      // no proxy: the desktop says so, whatever the environment holds
    proxy,       // through `proxy`, an address libcurl understands
    unresolved,  // the desktop named nothing usable: the http_proxy-style variables decide
  };
  Kind kind = Kind::unresolved;
  std::string proxy;
  bool operator==(const ProxyRoute&) const = default;
};

// The route from a proxy resolver's answers for one address, best first ("direct://",
// "http://host:port", "socks5://host:port", ...): the first answer of a kind the HTTP
// exchange can use. GLib's "socks://" (any SOCKS version) becomes SOCKS 5 with names resolved
// by the proxy, as GLib itself tries first.
ProxyRoute proxyRouteFrom(std::span<const std::string> answers);

}  // namespace kv::rules
