#include "rules/navigation_policy.hpp"

#include <algorithm>
#include <cctype>
#include <optional>

#include "rules/internal_scheme.hpp"
#include "rules/url.hpp"

namespace kv::rules {

namespace {

struct Target {
  std::string scheme;
  std::string host;
};

std::optional<Target> targetOf(std::string_view address) {
  const std::optional<Url> url = parseUrl(address);
  if (!url) return std::nullopt;
  return Target{url->scheme, url->opaque.empty() ? url->host : std::string()};
}

bool isWeb(const Target& target) {
  return (target.scheme == "http" || target.scheme == "https") && !target.host.empty();
}

}  // namespace

bool sameHost(std::string_view a, std::string_view b) {
  return !a.empty() && a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

std::string hostWithPort(std::string_view address) {
  const auto target = targetOf(address);
  return target ? target->host : std::string();
}

Navigation decideNavigation(const NavigationFacts& facts) {
  const auto target = targetOf(facts.target);
  if (target && target->scheme == internalScheme)
    return facts.byClient ? Navigation::allow : Navigation::refuse;
  if (facts.byClient || facts.frame == Frame::child) return Navigation::allow;
  if (!target || !isWeb(*target)) return Navigation::refuse;
  if (sameHost(target->host, facts.siteHost) || sameHost(target->host, facts.pageHost) ||
      facts.redirect)
    return Navigation::allow;
  return facts.post ? Navigation::refuse : Navigation::toBrowser;
}

NewWindow decideNewWindow(std::string_view siteHost, std::string_view target) {
  const auto parsed = targetOf(target);
  if (!parsed || !isWeb(*parsed)) return NewWindow::refuse;
  return sameHost(parsed->host, siteHost) ? NewWindow::mainWindow : NewWindow::toBrowser;
}

}  // namespace kv::rules
