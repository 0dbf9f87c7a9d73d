// Where web content may take the window: facts in, one answer out.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "rules/navigation_policy.hpp"

namespace {

using namespace kv::rules;

// Each test walks a table of plain facts, hands one row at a time to a decision function and
// compares the single answer, so no window, engine or network takes part. kSite is the site for
// every row of both tests: the first passes it to judgeNavigation among the other facts, the
// second passes it to decideNewWindow next to the target. The rows share no other state and leave
// nothing behind, so they can be reordered, added or removed one by one.
const Origin kSite{"https", "site.test", 443};

TEST(NavigationPolicy, NavigationStaysOnTheSiteAndSendsOnlyTheUsersToTheBrowser) {
  constexpr auto main = Frame::main;
  constexpr auto child = Frame::child;
  // These optionals are named locals because Case keeps its page by reference; they have to
  // outlive the table that refers to them.
  const std::optional<Origin> onSite = kSite;
  const std::optional<Origin> onCdn = Origin{"https", "cdn.test", 443};
  // With no page loaded there is no page origin to match, so a target has to qualify by another
  // fact. The row using this expects an off-site click to go to the browser.
  const std::optional<Origin> none;
  struct Case {
    const char* name;
    const std::optional<Origin>& page;
    const char* target;
    Frame frame;
    const char* chainStart;
    // Rows fill these three by position, so two swapped values still compile and quietly test
    // another case. Keep the order post, byClient, userAction.
    bool post, byClient, userAction;
    Navigation expected;
    bool signInStep = false;
  };
  // Many rows differ from a neighbour in one fact, which shows what that fact decides. The frame
  // does so for about:blank: refused in main, allowed in child. The internal origin is stricter,
  // being refused to a child frame as well, in capitals too, and allowed when byClient is set.
  const Case cases[] = {
      // main frame, ordinary navigation
      {"same site", onSite, "https://site.test/macro", main, "", false, false, false,
       Navigation::allow},
      {"host in other letter case, default port written", onSite, "https://SITE.Test:443/", main,
       "", false, false, false, Navigation::allow},
      {"the site's host over plain http is another origin", onSite, "http://site.test/", main, "",
       false, false, true, Navigation::toBrowser},
      {"the page's own origin, reached earlier by a redirect", onCdn, "https://cdn.test/next", main,
       "", false, false, false, Navigation::allow},
      {"another host, the user's click", onSite, "https://other.test/", main, "", false, false,
       true, Navigation::toBrowser},
      {"another host, a script on a timer", onSite, "https://other.test/", main, "", false, false,
       false, Navigation::refuse},
      {"same host name, another port", onSite, "https://site.test:8443/", main, "", false, false,
       true, Navigation::toBrowser},
      {"a subdomain is another origin", onSite, "https://evil.site.test/", main, "", false, false,
       true, Navigation::toBrowser},
      {"user info never makes the site", onSite, "https://site.test@other.test/", main, "", false,
       false, true, Navigation::toBrowser},
      {"a form posted to another host, even on a click", onSite, "https://other.test/login", main,
       "", true, false, true, Navigation::refuse},
      {"a form posted to the site", onSite, "https://site.test/login", main, "", true, false, false,
       Navigation::allow},
      {"before any page, only the site", none, "https://other.test/", main, "", false, false, true,
       Navigation::toBrowser},
      // redirects: judged by where the chain began
      {"a chain begun on the site may leave it", onSite, "https://idp.test/login", main,
       "https://site.test/signin", false, false, false, Navigation::allow},
      {"a chain begun elsewhere is an off-site navigation", onSite, "https://other.test/page", main,
       "https://other.test/r", false, false, false, Navigation::refuse},
      {"... and goes to the browser on the user's click", onSite, "https://other.test/page", main,
       "https://other.test/r", false, false, true, Navigation::toBrowser},
      {"a chain begun on the site's host over http is not the site's", onSite,
       "https://other.test/", main, "http://site.test/r", false, false, false, Navigation::refuse},
      {"a chain begun elsewhere may still end on the site", onSite, "https://site.test/back", main,
       "https://other.test/r", false, false, false, Navigation::allow},
      // a sign-in through a provider on the user's list
      {"a script's step to a listed provider", onSite, "https://idp.test/authorize", main, "",
       false, false, false, Navigation::allow, true},
      {"a listed provider's form back to the site's provider", onCdn, "https://idp.test/login",
       main, "", true, false, false, Navigation::allow, true},
      {"not a web document, whatever the list says", onSite, "about:blank", main, "", false, false,
       true, Navigation::refuse, true},
      // schemes: never a document of the main frame
      {"about:blank", onSite, "about:blank", main, "", false, false, true, Navigation::refuse},
      {"mail", onSite, "mailto:x@site.test", main, "", false, false, true, Navigation::refuse},
      {"a custom scheme", onSite, "zoommtg://join?x=1", main, "", false, false, true,
       Navigation::refuse},
      {"a file", onSite, "file:///etc/passwd", main, "", false, false, true, Navigation::refuse},
      {"data", onSite, "data:text/html,<b>x</b>", main, "", false, false, true, Navigation::refuse},
      {"http without a host", onSite, "http:site.test", main, "", false, false, true,
       Navigation::refuse},
      {"unparsable", onSite, "https://a b/", main, "", false, false, true, Navigation::refuse},
      // the internal page origin
      {"internal origin from the page", onSite, "kv-shell://app/", main, "", false, false, true,
       Navigation::refuse},
      {"internal origin in capitals", onSite, "KV-SHELL://app/", child, "", false, false, false,
       Navigation::refuse},
      {"internal origin by the client", onSite, "kv-shell://app/", main, "", false, true, false,
       Navigation::allow},
      // the client's own loads and child frames
      {"the client's own load elsewhere, redirected", onSite, "https://project.test/about", main,
       "https://project.test/", false, true, false, Navigation::allow},
      {"a frame of another host", onSite, "https://ads.test/frame", child, "", false, false, false,
       Navigation::allow},
      {"a frame posting to its own host", onSite, "https://ads.test/form", child, "", true, false,
       false, Navigation::allow},
      {"a frame on about:blank", onSite, "about:blank", child, "", false, false, false,
       Navigation::allow},
  };
  for (const Case& c : cases) {
    // Designated initializers must follow the order in which NavigationFacts declares its members,
    // so a new fact goes in at its declared place.
    const NavigationFacts facts{.site = kSite,
                                .page = c.page,
                                .target = c.target,
                                .frame = c.frame,
                                .chainStart = c.chainStart,
                                .post = c.post,
                                .byClient = c.byClient,
                                .userAction = c.userAction,
                                .signInStep = c.signInStep};
    EXPECT_EQ(judgeNavigation(facts).answer, c.expected) << c.name;
  }
}

TEST(NavigationPolicy, NewWindowsOpenTheSiteInAWindowOfItsOwnAndTheRestInTheBrowser) {
  struct Case {
    const char* target;
    NewWindow expected;
  };
  const Case cases[] = {
      {"https://site.test/macro", NewWindow::siteWindow},
      {"https://SITE.test:443/", NewWindow::siteWindow},
      {"http://site.test/", NewWindow::toBrowser},
      {"https://other.test/", NewWindow::toBrowser},
      {"https://site.test:444/", NewWindow::toBrowser},
      {"mailto:x@site.test", NewWindow::refuse},
      {"javascript:alert(1)", NewWindow::refuse},
      {"kv-shell://app/", NewWindow::refuse},
      {"about:blank", NewWindow::refuse},
      {"", NewWindow::refuse},
  };
  // The targets are all different, so each can label its own failure; the empty one leaves the
  // label blank.
  for (const Case& c : cases) EXPECT_EQ(decideNewWindow(kSite, c.target), c.expected) << c.target;
}

}  // namespace
