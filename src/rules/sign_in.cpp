#include "rules/sign_in.hpp"

#include <algorithm>

namespace kv::rules {

namespace {

constexpr std::string_view kSeparators = ";, \t\r\n";

// An entry is a host with an optional port and nothing else.
std::optional<SignInHost> entryOf(std::string_view entry) {
  if (entry.find_first_of("/?#@\\") != std::string_view::npos) return std::nullopt;
  const auto origin = originOf("https://" + std::string(entry));
  if (!origin) return std::nullopt;
  const auto bracket = entry.rfind(']');
  const auto colon = entry.rfind(':');
  const bool portGiven =
      colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket);
  return SignInHost{origin->host, portGiven ? origin->port : 0};
}

bool isProvider(const Origin& site, const Origin& address,
                const std::vector<SignInHost>& providers) {
  if (site.scheme == "https" && address.scheme != "https") return false;
  return std::any_of(providers.begin(), providers.end(), [&](const SignInHost& provider) {
    return provider.host == address.host && (provider.port == 0 || provider.port == address.port);
  });
}

enum class Party { site, provider, other };

Party partyOf(const Origin& site, std::string_view address,
              const std::vector<SignInHost>& providers) {
  const auto origin = originOf(address);
  if (!origin) return Party::other;
  if (*origin == site) return Party::site;
  return isProvider(site, *origin, providers) ? Party::provider : Party::other;
}

}  // namespace

std::vector<SignInHost> parseSignInHosts(std::string_view text) {
  std::vector<SignInHost> hosts;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = std::min(text.find_first_of(kSeparators, start), text.size());
    if (end > start) {
      if (auto host = entryOf(text.substr(start, end - start))) hosts.push_back(std::move(*host));
    }
    start = end + 1;
  }
  return hosts;
}

bool isSignInStep(const Origin& site, std::string_view pageAddress, std::string_view target,
                  const std::vector<SignInHost>& providers) {
  if (providers.empty()) return false;
  const Party from = partyOf(site, pageAddress, providers);
  const Party to = partyOf(site, target, providers);
  // From the site to the site is no sign-in: the usual rules hold there.
  return from != Party::other && to != Party::other &&
         (from == Party::provider || to == Party::provider);
}

}  // namespace kv::rules
