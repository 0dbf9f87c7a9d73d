// Which navigations are the engine's load of a drop the page did not take.
#include <gtest/gtest.h>

#include "rules/drops.hpp"

namespace {

using kv::rules::followsDrop;

// The whole address must match, not a prefix: /a does not account for /ab. Surrounding blanks and
// line ends are ignored, and a bare host equals the same host with a slash.
TEST(Drops, TheEnginesLoadOfWhatWasDroppedIsKnownAsSuch) {
  struct Case {
    const char* target;
    // One matching text is enough, so "notes" ahead of the address does no harm; an empty text or
    // list matches nothing.
    std::vector<std::string> dropped;
    bool followsDrop;
  };
  const Case cases[] = {
      {"file:///home/me/report.html", {"file:///home/me/report.html"}, true},
      {"https://other.test/", {"https://other.test"}, true},
      {"https://other.test/a", {" https://other.test/a\r\n"}, true},
      {"https://other.test/a", {"notes", "https://other.test/a"}, true},
      {"https://site.test/chat", {"https://other.test/a"}, false},
      {"https://other.test/ab", {"https://other.test/a"}, false},
      {"https://other.test/", {""}, false},
      {"https://other.test/", {}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(followsDrop(c.target, c.dropped), c.followsDrop) << c.target;
}

}  // namespace
