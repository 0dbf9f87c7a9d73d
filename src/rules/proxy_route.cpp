/*
 * Walks the resolver's answers in order and returns at the first usable one, skipping those that
 * do not parse, name no host or have an unknown scheme.
 */
#include "rules/proxy_route.hpp"

#include <array>
#include <string_view>

#include "rules/url.hpp"

namespace kv::rules {

ProxyRoute proxyRouteFrom(std::span<const std::string> answers) {
  constexpr std::array<std::string_view, 6> carried = {"http",    "https",  "socks4",
                                                       "socks4a", "socks5", "socks5h"};
  for (const std::string& answer : answers) {
    const auto parsed = parseUrl(answer);
    if (!parsed) continue;
    const std::string& scheme = parsed->scheme;  // folded to lower case
    if (scheme == "direct") return {ProxyRoute::Kind::direct, {}};
    if (parsed->host.empty()) continue;
    if (scheme == "socks")
      return {ProxyRoute::Kind::proxy, "socks5h" + answer.substr(parsed->scheme.size())};
    for (std::string_view known : carried)
      if (scheme == known) return {ProxyRoute::Kind::proxy, answer};
  }
  return {};
}

}  // namespace kv::rules
