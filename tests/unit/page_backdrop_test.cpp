#include "rules/page_backdrop.hpp"

#include <gtest/gtest.h>

namespace kv::rules {
namespace {

constexpr BoxBackground none{"rgba(0, 0, 0, 0)", "none"};

TEST(Backdrop, IsWhiteOnlyWhenNeitherRootNorBodyPaintsABackground) {
  struct Case {
    const char* what;
    BoxBackground root;
    BoxBackground body;
    Backdrop expected;
  };
  const Case cases[] = {
      {"nothing set", none, none, Backdrop::white},
      {"empty values", {"", ""}, {"", ""}, Backdrop::white},
      {"the keyword", {"transparent", "none"}, none, Backdrop::white},
      {"zero alpha after a slash", {"color(srgb 1 1 1 / 0)", "none"}, none, Backdrop::white},
      {"zero alpha in percent", {"rgba(9, 9, 9, 0%)", "none"}, none, Backdrop::white},
      {"black on the root", {"rgb(0, 0, 0)", "none"}, none, Backdrop::siteColour},
      {"white on the body", none, {"rgb(255, 255, 255)", "none"}, Backdrop::siteColour},
      {"translucent body", none, {"rgba(255, 0, 0, 0.5)", "none"}, Backdrop::siteColour},
      {"translucent, space syntax", {"rgb(0 0 0 / 0.2)", "none"}, none, Backdrop::siteColour},
      {"image only", none, {"rgba(0, 0, 0, 0)", "url(\"x.png\")"}, Backdrop::siteColour},
      {"gradient on the root",
       {"rgba(0, 0, 0, 0)", "linear-gradient(red, blue)"},
       none,
       Backdrop::siteColour},
      {"a colour space without alpha",
       {"color(display-p3 0 0 0)", "none"},
       none,
       Backdrop::siteColour},
      {"unreadable alpha", {"rgba(0, 0, 0, x)", "none"}, none, Backdrop::siteColour},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(backdropFor(c.root, c.body), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace kv::rules
