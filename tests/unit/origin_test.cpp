// One answer to "is this the site?": scheme, host without letter case, port with its default.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "rules/origin.hpp"

namespace {

using kv::rules::isOfOrigin;
using kv::rules::Origin;
using kv::rules::originOf;

TEST(Origin, FillsInTheDefaultPortAndFoldsTheHost) {
  struct Case {
    const char* address;
    std::optional<Origin> origin;
  };
  const Case cases[] = {
      {"https://Site.TEST/path?q#f", Origin{"https", "site.test", 443}},
      {"HTTPS://site.test:443/", Origin{"https", "site.test", 443}},
      {"http://site.test", Origin{"http", "site.test", 80}},
      {"http://127.0.0.1:8080/x", Origin{"http", "127.0.0.1", 8080}},
      {"http://site.test:/", Origin{"http", "site.test", 80}},
      {"http://[::1]:9000/", Origin{"http", "[::1]", 9000}},
      {"http://[::1]/", Origin{"http", "[::1]", 80}},
      // What follows the host is the page's business: the engine loads a lone "%" there.
      {"https://site.test/100%/x", Origin{"https", "site.test", 443}},
      {"https://site.test/ok#50%", Origin{"https", "site.test", 443}},
      {"https://site.test?q=%#%zz", Origin{"https", "site.test", 443}},
      // User info is no part of an origin, and never hides the host after the last "@".
      {"https://user@site.test/", Origin{"https", "site.test", 443}},
      {"https://me:pw@Site.test:443/", Origin{"https", "site.test", 443}},
      {"https://site.test@evil.test/", Origin{"https", "evil.test", 443}},
      {"https://site.test%40evil.test/", std::nullopt},
      // Not an origin of the web: nothing.
      {"ftp://site.test/", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"about:blank", std::nullopt},
      {"mailto:a@site.test", std::nullopt},
      {"/relative", std::nullopt},
      {"https://", std::nullopt},
      {"https://%zz@site.test/", std::nullopt},
      {"https://site.test:8o/100%", std::nullopt},
      {"https://site.test:0/", std::nullopt},
      {"https://site.test:65536/", std::nullopt},
      {"https://site.test:80x/", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(originOf(c.address), c.origin) << c.address;
}

TEST(Origin, TheSiteIsItsSchemeHostAndPortAndNothingElse) {
  const Origin site{"https", "site.test", 443};
  struct Case {
    const char* address;
    bool ofSite;
  };
  const Case cases[] = {
      {"https://site.test/chat", true},   {"https://SITE.test:443/", true},
      {"http://site.test/", false},  // the same host without TLS is not the site
      {"https://site.test:8443/", false}, {"https://www.site.test/", false},
      {"https://site.test.evil/", false}, {"https://evil.test/?https://site.test", false},
      {"kv-shell://app/", false},          {"https://site.test/100%/x", true},
      {"https://me:pw@site.test/", true},
  };
  for (const auto& c : cases) EXPECT_EQ(isOfOrigin(c.address, site), c.ofSite) << c.address;
  EXPECT_EQ(site.text(), "https://site.test");
  EXPECT_EQ((Origin{"http", "127.0.0.1", 8080}).text(), "http://127.0.0.1:8080");
}

}  // namespace
