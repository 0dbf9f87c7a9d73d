// What a page may have: facts in, one answer out.
#include <gtest/gtest.h>

#include "rules/authentication.hpp"
#include "rules/page_print.hpp"
#include "rules/permissions.hpp"

namespace {

using namespace kv::rules;

const Origin kSite{"https", "site.test", 443};

TEST(Permissions, DeniedButNotificationsAndFullscreenForTheSitesMainFrame) {
  for (const Permission kind :
       {Permission::geolocation, Permission::cameraOrMicrophone, Permission::deviceList,
        Permission::pointerLock, Permission::clipboard, Permission::mediaKeys,
        Permission::websiteData, Permission::other}) {
    for (const Frame frame : {Frame::main, Frame::child}) {
      EXPECT_FALSE(grantPermission(kind, frame, true)) << static_cast<int>(kind);
      EXPECT_FALSE(grantPermission(kind, frame, false)) << static_cast<int>(kind);
    }
  }
  for (const Permission kind : {Permission::notifications, Permission::fullscreen}) {
    EXPECT_TRUE(grantPermission(kind, Frame::main, true));
    EXPECT_FALSE(grantPermission(kind, Frame::main, false));
    EXPECT_FALSE(grantPermission(kind, Frame::child, true));
  }
}

TEST(Authentication, OnlyTheSitesOwnMainFrameLoadAsks) {
  struct Case {
    const char* challenger;
    const char* mainFrameLoad;
    bool forProxy;
    bool allowed;
  };
  const Case cases[] = {
      {"https://site.test", "https://site.test/login", false, true},
      {"https://SITE.test:443", "https://site.test/", false, true},
      // a frame or an image of another host, while the page sits still or loads
      {"https://evil.test", "", false, false},
      {"https://evil.test", "https://site.test/", false, false},
      // the site's own frame or fetch, with no main-frame load under way
      {"https://site.test", "", false, false},
      // the window on its way to another host
      {"https://evil.test", "https://evil.test/", false, false},
      {"http://site.test", "http://site.test/", false, false},
      {"https://site.test:8443", "https://site.test:8443/", false, false},
      // the user's proxy, for the window's load of the site only
      {"http://proxy.corp:3128", "https://site.test/", true, true},
      {"http://proxy.corp:3128", "", true, false},
      {"http://proxy.corp:3128", "https://evil.test/", true, false},
  };
  for (const Case& c : cases) {
    const AuthenticationFacts facts{.site = kSite,
                                    .challenger = c.challenger,
                                    .mainFrameLoad = c.mainFrameLoad,
                                    .forProxy = c.forProxy};
    EXPECT_EQ(mayAuthenticate(facts), c.allowed) << c.challenger << " during " << c.mainFrameLoad;
  }
}

TEST(Authentication, InTheSignInPopupOnlyItsOwnMainFrameLoadMayAsk) {
  struct Case {
    const char* challenger;
    const char* mainFrameLoad;
    bool forProxy;
    bool allowed;
  };
  const Case cases[] = {
      {"https://id.test", "https://id.test/login", false, true},
      {"https://id.test:444", "https://id.test/login", false, false},
      {"https://third.test", "https://id.test/login", false, false},  // a frame of another host
      {"https://id.test", "", false, false},                          // the page has loaded
      {"https://id.test", "about:blank", false, false},
      {"http://proxy.test:3128", "https://id.test/login", true, true},
      {"http://proxy.test:3128", "", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mayAuthenticateInPopup(c.challenger, c.mainFrameLoad, c.forProxy), c.allowed)
        << c.challenger << " during " << c.mainFrameLoad;
  }
}

TEST(PagePrint, OnlyTheSitesMainFrameRightAfterTheUser) {
  struct Case {
    const char* page;
    Frame frame;
    bool userActed;
    bool allowed;
  };
  const Case cases[] = {
      {"https://site.test/chat", Frame::main, true, true},
      {"https://site.test/chat", Frame::main, false, false},  // a timer
      {"https://site.test/chat", Frame::child, true, false},  // a frame inside the site
      {"https://other.test/", Frame::main, true, false},
      {"http://site.test/", Frame::main, true, false},
      {"", Frame::main, true, false},
  };
  for (const Case& c : cases) {
    const PagePrintFacts facts{
        .site = kSite, .page = c.page, .frame = c.frame, .userActed = c.userActed};
    EXPECT_EQ(mayPrintPage(facts), c.allowed) << c.page << ' ' << c.userActed;
  }
}

}  // namespace
