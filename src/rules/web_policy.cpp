/*
 * Answers four questions about a web page: where a navigation may go, what opens in a new window,
 * whether a download is saved and whether a permission is granted. Navigation and window targets
 * are parsed by targetOf into a scheme and a host, then compared with the site's or page's host by
 * sameHost. Nothing is stored between calls, so an answer depends on the arguments alone.
 */
#include "rules/web_policy.hpp"

#include <algorithm>
#include <cctype>
#include <optional>

#include "rules/url.hpp"

namespace kv::rules {

namespace {

// The scheme of the client's own empty page (see the window's URL rules).
constexpr std::string_view kInternalScheme = "kv-shell";

// An empty host matches nothing, not even another empty one, so a missing host never counts as the
// site.
bool sameHost(std::string_view a, std::string_view b) {
  // Sizes are compared first because std::equal reads as many characters from b as a has.
  return !a.empty() && a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           // The characters arrive as unsigned char because std::tolower is undefined for negative
           // values.
           return std::tolower(x) == std::tolower(y);
         });
}

struct Target {
  std::string scheme;
  std::string host;
};

std::optional<Target> targetOf(std::string_view address) {
  const std::optional<Url> url = parseUrl(address);
  if (!url) return std::nullopt;
  // An opaque address gets an empty host, which fails both isWeb and sameHost.
  return Target{url->scheme, url->opaque.empty() ? url->host : std::string()};
}

bool isWeb(const Target& target) {
  return (target.scheme == "http" || target.scheme == "https") && !target.host.empty();
}

}  // namespace

std::string hostWithPort(std::string_view address) {
  const auto target = targetOf(address);
  return target ? target->host : std::string();
}

Navigation decideNavigation(const NavigationFacts& facts) {
  const auto target = targetOf(facts.target);
  // Tested before the child frame rule, so a frame cannot reach the internal page either.
  if (target && target->scheme == kInternalScheme)
    return facts.byClient ? Navigation::allow : Navigation::refuse;
  if (facts.byClient || facts.frame == Frame::child) return Navigation::allow;
  if (!target || !isWeb(*target)) return Navigation::refuse;
  // A redirect may pass through any web host, while other main frame navigations stay on the
  // site's or the page's host.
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

Download decideDownload(const DownloadFacts& facts) {
  // The user's request is enough in any frame; otherwise the main frame must show the site itself.
  if (facts.askedByUser) return Download::save;
  if (facts.frame == Frame::main && sameHost(facts.pageHost, facts.siteHost)) return Download::save;
  return Download::cancel;
}

bool grantPermission(Permission kind, Frame frame, bool pageOnSite) {
  switch (kind) {
    case Permission::fullscreen:
      return frame == Frame::main && pageOnSite;
    // The site holds its notification grant from the start, so whoever asks is another origin.
    case Permission::notifications:
    case Permission::geolocation:
    case Permission::cameraOrMicrophone:
    case Permission::deviceList:
    case Permission::pointerLock:
    case Permission::clipboard:
    case Permission::mediaKeys:
    case Permission::websiteData:
    case Permission::other:
      return false;
  }
  // Reached only by a value outside the listed enumerators, which is refused too.
  return false;
}

}  // namespace kv::rules
