// What a request for a new window becomes, and where the sign-in popup may go.
#include <gtest/gtest.h>

#include <optional>

#include "rules/new_windows.hpp"

namespace {

using namespace kv::rules;

TEST(NewWindows, ARequestBecomesASiteWindowTheBrowserOrOneSignInPopupNeverTheMainWindow) {
  const Origin site{"https", "site.test", 443};
  // An empty optional means not known yet, which differs from false: an off-site target with
  // unknown features is asked about again, while features false settles it as a tab for the
  // browser.
  constexpr std::optional<bool> unknown;
  struct Case {
    const char* name;
    const char* target;
    bool userAction;
    // The second fact matters once the first is true. A tab, with features false, is decided while
    // its opener is still unknown; a popup needs the opener, because one from a frame goes to the
    // browser.
    std::optional<bool> features, fromSiteMainFrame;
    // An open popup turns a second sign-in popup into raisePopup. Tabs get the same answer with or
    // without it.
    bool popupOpen;
    WindowRequest expected;
  };
  const Case cases[] = {
      {"the site: wait for the features", "https://SITE.test:443/chat", true, unknown, unknown,
       false, WindowRequest::askAgain},
      {"a tab of the site is a window of the site", "https://site.test/chart", true, false, unknown,
       false, WindowRequest::siteWindow},
      {"a tab of the site while a popup is open", "https://site.test/chart", true, false, unknown,
       true, WindowRequest::siteWindow},
      {"a popup that starts on the site signs in", "https://site.test/auth-start", true, true, true,
       false, WindowRequest::signInPopup},
      {"a frame's popup of the site to the browser", "https://site.test/auth-start", true, true,
       false, false, WindowRequest::toBrowser},
      {"the site under http is off-site", "http://site.test/", true, false, unknown, false,
       WindowRequest::toBrowser},
      {"off-site: wait for the features", "https://idp.test/auth", true, unknown, unknown, false,
       WindowRequest::askAgain},
      {"an off-site tab to the browser", "https://news.test/", true, false, unknown, false,
       WindowRequest::toBrowser},
      {"a popup: wait for its opener", "https://idp.test/auth", true, true, unknown, false,
       WindowRequest::askAgain},
      {"a popup from the site's top document", "https://idp.test/auth", true, true, true, false,
       WindowRequest::signInPopup},
      {"a popup from a frame goes to the browser", "https://idp.test/auth", true, true, false,
       false, WindowRequest::toBrowser},
      {"a second popup raises the first", "https://idp.test/auth", true, true, true, true,
       WindowRequest::raisePopup},
      {"a tab while a popup is open", "https://news.test/", true, false, unknown, true,
       WindowRequest::toBrowser},
      {"user information is no part of the origin", "https://me@site.test/", true, false, unknown,
       false, WindowRequest::siteWindow},
      // an empty window waits for the address the page gives it
      {"an empty window", "", true, unknown, unknown, false, WindowRequest::waitForAddress},
      {"an empty window named as such", "about:blank", true, true, true, false,
       WindowRequest::waitForAddress},
      // nothing opens
      {"no user action, off-site", "https://idp.test/auth", false, true, true, false,
       WindowRequest::refuse},
      {"no user action, the site", "https://site.test/", false, false, unknown, false,
       WindowRequest::refuse},
      {"no user action, an empty window", "", false, unknown, unknown, false,
       WindowRequest::refuse},
      {"a frame's inline document", "about:srcdoc", true, true, true, false, WindowRequest::refuse},
      {"a custom scheme", "zoommtg://join", true, false, unknown, false, WindowRequest::refuse},
      {"a file", "file:///etc/passwd", true, true, true, false, WindowRequest::refuse},
      {"the client's internal page", "kv-shell://app/", true, unknown, unknown, false,
       WindowRequest::refuse},
  };
  for (const auto& c : cases) {
    // The optionals are passed on as they are; replacing an unknown with false here would turn the
    // askAgain rows into final answers.
    const WindowRequestFacts facts{.site = site,
                                   .target = c.target,
                                   .userAction = c.userAction,
                                   .features = c.features,
                                   .fromSiteMainFrame = c.fromSiteMainFrame,
                                   .popupOpen = c.popupOpen};
    EXPECT_EQ(decideWindowRequest(facts), c.expected) << c.name;
  }
}

// A size counts as named when it differs from the opener's on at least one side and is not
// 100x100. 1440x600 from a 1440x900 opener differs in height alone and is a popup; 1440x900 from
// the same opener is a tab.
TEST(NewWindows, APopupIsAWindowOpenThatNamedItsSize) {
  struct Case {
    // An opener of 0x0 stands for an unknown size.
    Size requested, opener;
    bool expected;
  };
  // The last two rows mark the edge of the 100x100 exception: 100x100 is no popup though it
  // differs from 1440x900, while 101x100 is one even with the opener's size unknown.
  const Case cases[] = {
      {{480, 600}, {1440, 900}, true},    // a sign-in popup
      {{1440, 600}, {1440, 900}, true},   // one side named
      {{1440, 900}, {1440, 900}, false},  // a tab: the opener's size
      {{100, 100}, {0, 0}, false},        // a tab where the opener's size is unknown
      {{100, 100}, {1440, 900}, false},   // the engine's smallest: nothing to tell by
      {{101, 100}, {0, 0}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(namesWindowSize(c.requested, c.opener), c.expected)
        << c.requested.width << "x" << c.requested.height << " from " << c.opener.width << "x"
        << c.opener.height;
  }
}

TEST(NewWindows, ThePopupFollowsTheFlowAndOpensNothingElseByItself) {
  struct Case {
    const char* target;
    // For a navigation inside the popup the user action changes no expected answer; it counts when
    // newWindow is set.
    bool newWindow, userAction;
    PopupNavigation expected;
  };
  // about:blank appears twice on purpose: it stays when loaded in place, but is refused as a new
  // window even on a click, having no web address to give the browser.
  const Case cases[] = {
      {"https://idp.test/login", false, false, PopupNavigation::stay},
      {"https://login.other-idp.test/mfa", false, false, PopupNavigation::stay},
      {"https://site.test/callback", false, false, PopupNavigation::stay},
      {"about:blank", false, false, PopupNavigation::stay},
      {"about:srcdoc", false, false, PopupNavigation::stay},
      {"mailto:help@idp.test", false, true, PopupNavigation::refuse},
      {"file:///etc/passwd", false, true, PopupNavigation::refuse},
      {"kv-shell://app/", false, false, PopupNavigation::refuse},
      {"data:text/html,x", false, false, PopupNavigation::refuse},
      {"https://idp.test/terms", true, true, PopupNavigation::toBrowser},
      {"https://idp.test/terms", true, false, PopupNavigation::refuse},
      {"about:blank", true, true, PopupNavigation::refuse},
  };
  for (const auto& c : cases) {
    // The suffix tells the two about:blank rows apart in a failure message.
    EXPECT_EQ(decidePopupNavigation(c.target, c.newWindow, c.userAction), c.expected)
        << c.target << (c.newWindow ? " (new window)" : "");
  }
}

}  // namespace
