/*
 * Judges where a navigation or a new window may go, and gives the reason along with the verdict.
 * judgeNavigation is a ladder of early returns: each rule relies on the ones above having let the
 * case through, so moving one changes the answers. Origins decide most cases, with the scheme
 * alone used to spot the internal pages.
 */
#include "rules/navigation_policy.hpp"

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

}  // namespace

NavigationVerdict judgeNavigation(const NavigationFacts& facts) {
  const auto target = targetOf(facts.target);
  // Settled ahead of the byClient and child frame rules, which would otherwise let a frame inside
  // the page load the internal origin.
  if (target && target->scheme == internalScheme) {
    if (facts.byClient) return {Navigation::allow, "the client's own page"};
    return {Navigation::refuse, "the client's own page origin"};
  }
  if (facts.byClient) return {Navigation::allow, "the client's own load"};
  if (facts.frame == Frame::child) return {Navigation::allow, "a frame inside the page"};
  const auto origin = originOf(facts.target);
  if (!origin) return {Navigation::refuse, "not a web document"};
  if (*origin == facts.site) return {Navigation::allow, "the site"};
  if (facts.page && *origin == *facts.page) return {Navigation::allow, "the page's own origin"};
  // A chain that began off the site is not refused here: it falls through, so a sign-in step may
  // still allow it and a user's GET may still reach the browser.
  if (!facts.chainStart.empty()) {
    if (isOfOrigin(facts.chainStart, facts.site))
      return {Navigation::allow, "a redirect that began on the site"};
  }
  if (facts.signInStep)
    return {Navigation::allow, "a sign-in step through a provider on the sign-in list"};
  // Checked before userAction, so even a form the user sent is not handed over: the browser would
  // get the address without the form's data.
  if (facts.post) return {Navigation::refuse, "a form sent off the site"};
  if (!facts.userAction) {
    return {Navigation::refuse, facts.chainStart.empty() ? "off the site without a user action"
                                                         : "a redirect that began off the site"};
  }
  return {Navigation::toBrowser, facts.chainStart.empty() ? "off the site, the user's action"
                                                          : "a redirect that began off the site"};
}

const char* navigationText(Navigation answer) {
  switch (answer) {
    case Navigation::allow:
      return "allowed";
    case Navigation::toBrowser:
      return "handed to the browser";
    case Navigation::refuse:
      break;
  }
  return "refused";
}

NewWindow decideNewWindow(const Origin& site, std::string_view target) {
  const auto origin = originOf(target);
  if (!origin) return NewWindow::refuse;
  return *origin == site ? NewWindow::siteWindow : NewWindow::toBrowser;
}

}  // namespace kv::rules
