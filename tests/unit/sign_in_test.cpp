// The user's sign-in list and the steps it lets the main window take.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/sign_in.hpp"

namespace {

using namespace kv::rules;

// Writes the hosts in list order as host:port, each followed by a space, so a whole list compares
// as one string. An entry without a port shows as 0: "a.test;b.test:8443" gives "a.test:0
// b.test:8443 ".
std::string listed(const std::vector<SignInHost>& hosts) {
  std::string out;
  for (const auto& h : hosts) out += h.host + ":" + std::to_string(h.port) + " ";
  return out;
}

// Semicolons, commas and spaces all separate entries, and hosts are put in lower case. An entry
// with a scheme, a path, a user or a port outside 1 to 65535 is dropped by itself:
// "ok.test;:443;idp.test:99999" still yields ok.test.
TEST(SignIn, TheListTakesPlainHostsAndLeavesOutTheRest) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"", ""},
      {"  ;, ", ""},
      {"Login.IdP.test", "login.idp.test:0 "},
      {"a.test;b.test:8443, c.test  d.test", "a.test:0 b.test:8443 c.test:0 d.test:0 "},
      {"127.0.0.1:9001", "127.0.0.1:9001 "},
      {"[::1]:9001;[::1]", "[::1]:9001 [::1]:0 "},
      {"https://idp.test", ""},
      {"idp.test/path", ""},
      {"user@idp.test", ""},
      {"idp.test:0;idp.test:70000;idp.test:x", ""},
      {"ok.test;:443;idp.test:99999", "ok.test:0 "},
  };
  for (const auto& c : cases) EXPECT_EQ(listed(parseSignInHosts(c.text)), c.expected) << c.text;
}

// Both ends of a step count: the page must be on the site or a listed provider, and so must the
// target. A step within the site is not a sign-in step.
TEST(SignIn, TheWindowMovesBetweenTheSiteAndListedProvidersOnly) {
  const Origin https{"https", "site.test", 443};
  const Origin http{"http", "127.0.0.1", 8000};
  const auto providers = parseSignInHosts("idp.test;accounts.idp.test;127.0.0.1:9001");
  struct Case {
    const char* name;
    // Refers to one of the two origins above, which outlive the table.
    const Origin& site;
    const char* page;
    const char* target;
    const std::vector<SignInHost>& list;
    bool expected;
  };
  const std::vector<SignInHost> none;
  // A listed host does not cover its subdomains, and a listed port admits only that port: 9001
  // passes and 9002 does not. Plain http to a provider is refused for the https site but accepted
  // for the http one.
  const Case cases[] = {
      {"site to provider", https, "https://site.test/", "https://IDP.test/auth?x=1", providers,
       true},
      {"provider to provider", https, "https://idp.test/a", "https://accounts.idp.test/b",
       providers, true},
      {"provider back to the site", https, "https://idp.test/a", "https://site.test/cb?code=1",
       providers, true},
      {"demo provider on its port", http, "http://127.0.0.1:8000/", "http://127.0.0.1:9001/auth",
       providers, true},
      {"a port not on the list", http, "http://127.0.0.1:8000/", "http://127.0.0.1:9002/",
       providers, false},
      {"an https site's provider over http", https, "https://site.test/", "http://idp.test/",
       providers, false},
      {"a subdomain not on the list", https, "https://site.test/", "https://evil.idp.test/",
       providers, false},
      {"an empty list", https, "https://site.test/", "https://idp.test/", none, false},
      {"from a page of another host", https, "https://other.test/", "https://idp.test/", providers,
       false},
      {"provider to another host", https, "https://idp.test/", "https://other.test/", providers,
       false},
      {"site to site is not a sign-in step", https, "https://site.test/", "https://site.test/a",
       providers, false},
      {"not a web address", https, "https://site.test/", "mailto:idp.test", providers, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(isSignInStep(c.site, c.page, c.target, c.list), c.expected) << c.name;
}

}  // namespace
