// Where web content may take the window: facts in, one answer out.
#include <gtest/gtest.h>

#include <string>

#include "rules/navigation_policy.hpp"

namespace {

using namespace kv::rules;

constexpr const char* kSite = "site.test";

TEST(NavigationPolicy, NavigationStaysOnTheSiteAndSendsTheRestToTheBrowser) {
  constexpr auto main = Frame::main;
  constexpr auto child = Frame::child;
  struct Case {
    const char* name;
    const char* pageHost;
    const char* target;
    Frame frame;
    bool redirect, post, byClient;
    Navigation expected;
  };
  const Case cases[] = {
      // main frame, ordinary navigation
      {"same site", kSite, "https://site.test/macro", main, false, false, false, Navigation::allow},
      {"host in other letter case", kSite, "https://SITE.Test/", main, false, false, false,
       Navigation::allow},
      {"site under the other web scheme", kSite, "http://site.test/", main, false, false, false,
       Navigation::allow},
      {"the page's own host, reached earlier by a redirect", "cdn.test", "https://cdn.test/next",
       main, false, false, false, Navigation::allow},
      {"another host", kSite, "https://other.test/", main, false, false, false,
       Navigation::toBrowser},
      {"same host name, another port", kSite, "https://site.test:8443/", main, false, false, false,
       Navigation::toBrowser},
      {"a subdomain is another host", kSite, "https://evil.site.test/", main, false, false, false,
       Navigation::toBrowser},
      {"user info does not make a host", kSite, "https://site.test@other.test/", main, false,
       false, false, Navigation::toBrowser},
      {"a form posted to another host", kSite, "https://other.test/login", main, false, true,
       false, Navigation::refuse},
      {"a form posted to the site", kSite, "https://site.test/login", main, false, true, false,
       Navigation::allow},
      {"a redirect to another host stays in the window", kSite, "https://other.test/", main, true,
       false, false, Navigation::allow},
      {"before any page, only the site", "", "https://other.test/", main, false, false, false,
       Navigation::toBrowser},
      // schemes
      {"mail", kSite, "mailto:x@site.test", main, false, false, false, Navigation::refuse},
      {"a custom scheme", kSite, "zoommtg://join?x=1", main, false, false, false,
       Navigation::refuse},
      {"a file", kSite, "file:///etc/passwd", main, false, false, false, Navigation::refuse},
      {"data", kSite, "data:text/html,<b>x</b>", main, false, false, false, Navigation::refuse},
      {"http without a host", kSite, "http:site.test", main, false, false, false,
       Navigation::refuse},
      {"unparsable", kSite, "https://a b/", main, false, false, false, Navigation::refuse},
      // the internal page origin
      {"internal origin from the page", kSite, "kv-shell://app/", main, false, false, false,
       Navigation::refuse},
      {"internal origin in capitals", kSite, "KV-SHELL://app/", child, false, false, false,
       Navigation::refuse},
      {"internal origin in a frame", kSite, "kv-shell://app/", child, false, false, false,
       Navigation::refuse},
      {"internal origin by the client", kSite, "kv-shell://app/", main, false, false, true,
       Navigation::allow},
      // the client's own loads and child frames
      {"the client's own load elsewhere", kSite, "https://project.test/about", main, false, false,
       true, Navigation::allow},
      {"a frame of another host", kSite, "https://ads.test/frame", child, false, false, false,
       Navigation::allow},
      {"a frame posting to its own host", kSite, "https://ads.test/form", child, false, true,
       false, Navigation::allow},
      {"a frame on about:blank", kSite, "about:blank", child, false, false, false,
       Navigation::allow},
  };
  for (const Case& c : cases) {
    const NavigationFacts facts{.siteHost = kSite,
                                .pageHost = c.pageHost,
                                .target = c.target,
                                .frame = c.frame,
                                .redirect = c.redirect,
                                .post = c.post,
                                .byClient = c.byClient};
    EXPECT_EQ(decideNavigation(facts), c.expected) << c.name;
  }
}

TEST(NavigationPolicy, NewWindowsOpenTheSiteInTheWindowAndTheRestInTheBrowser) {
  struct Case {
    const char* target;
    NewWindow expected;
  };
  const Case cases[] = {
      {"https://site.test/macro", NewWindow::mainWindow},
      {"http://SITE.test/", NewWindow::mainWindow},
      {"https://other.test/", NewWindow::toBrowser},
      {"https://site.test:444/", NewWindow::toBrowser},
      {"mailto:x@site.test", NewWindow::refuse},
      {"javascript:alert(1)", NewWindow::refuse},
      {"kv-shell://app/", NewWindow::refuse},
      {"about:blank", NewWindow::refuse},
      {"", NewWindow::refuse},
  };
  for (const Case& c : cases) EXPECT_EQ(decideNewWindow(kSite, c.target), c.expected) << c.target;
}

}  // namespace
