// What a page may play by itself: sound from the start only where the user asked for it.
#include <gtest/gtest.h>

#include "rules/autoplay.hpp"

namespace {

using namespace kv::rules;

TEST(Autoplay, SoundOnlyForTheSitePageTheUserPickedToWatch) {
  const Origin site{"http", "site.test", 8080};
  struct Case {
    const char* name;
    const char* target;
    bool byClient, soundAsked;
    Autoplay expected;
  };
  const Case cases[] = {
      {"the tray's Live TV", "http://site.test:8080/?tv=1", true, true, Autoplay::withSound},
      {"host in other letter case", "http://SITE.test:8080/?tv=1", true, true, Autoplay::withSound},
      {"https on the site's host is another origin", "https://site.test:8080/?tv=1", true, true,
       Autoplay::muted},
      {"the client's load without a wish for sound", "http://site.test:8080/?tv=1", true, false,
       Autoplay::muted},
      {"the page's own navigation to the same page", "http://site.test:8080/?tv=1", false, false,
       Autoplay::muted},
      {"a page cannot ask for sound itself", "http://site.test:8080/?tv=1", false, true,
       Autoplay::muted},
      {"another port is another site", "http://site.test:9090/?tv=1", true, true, Autoplay::muted},
      {"another host", "https://other.test/live", true, true, Autoplay::muted},
      {"not a web page", "file://site.test:8080/tv.html", true, true, Autoplay::muted},
      {"not an address", "::", true, true, Autoplay::muted},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        decideAutoplay(
            {.site = site, .target = c.target, .byClient = c.byClient, .soundAsked = c.soundAsked}),
        c.expected)
        << c.name;
  }
}

}  // namespace
