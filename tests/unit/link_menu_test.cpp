// Which entries the context menu offers for a link.
#include <gtest/gtest.h>

#include <vector>

#include "rules/link_menu.hpp"

namespace {

using namespace kv::rules;

// The link's origin picks the list: scheme, host and port must all equal the site's for the
// client's own entries. Another http or https origin goes to the browser, and any other scheme, or
// an empty link, can only be copied.
TEST(LinkMenu, TheSitesLinksOpenInTheClientOthersInTheBrowserAndTheRestAreOnlyCopied) {
  const Origin site{"https", "site.test", 443};
  using E = LinkEntry;
  // Vectors compare element by element, so these lists fix the order of the entries as well as
  // their choice.
  const std::vector<E> onSite{E::openLink, E::openInNewWindow, E::downloadLinkedFile,
                              E::copyLinkLocation};
  const std::vector<E> offSite{E::openInBrowser, E::downloadLinkedFile, E::copyLinkLocation};
  const std::vector<E> copyOnly{E::copyLinkLocation};
  struct Case {
    const char* link;
    const std::vector<E>& expected;
  };
  const Case cases[] = {
      {"https://site.test/chart", onSite},
      {"https://SITE.test:443/a?b#c", onSite},
      {"https://news.test/story", offSite},
      {"http://site.test/", offSite},  // another scheme is another origin
      {"https://site.test:8443/", offSite},
      {"mailto:help@site.test", copyOnly},
      {"javascript:void(0)", copyOnly},
      {"file:///etc/passwd", copyOnly},
      {"", copyOnly},
  };
  for (const auto& c : cases) EXPECT_EQ(linkMenuEntries(site, c.link), c.expected) << c.link;
}

}  // namespace
