#include "rules/compositing.hpp"

#include <gtest/gtest.h>

namespace kv::rules {
namespace {

TEST(Compositing, CompositesOnlyWhileAPageIsInFullScreenWhereAskedTo) {
  struct Case {
    Compositing compositing;
    unsigned pagesInFullScreen;
    Layers expected;
  };
  const Case cases[] = {
      {Compositing::engineChoice, 0, Layers::engineChoice},
      {Compositing::engineChoice, 1, Layers::engineChoice},
      {Compositing::never, 0, Layers::oneLayer},
      {Compositing::never, 1, Layers::oneLayer},
      {Compositing::inFullScreenOnly, 0, Layers::oneLayer},
      {Compositing::inFullScreenOnly, 1, Layers::composited},
      // Two windows of the site in full screen: the first to leave keeps the other's picture.
      {Compositing::inFullScreenOnly, 2, Layers::composited},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(layersFor(c.compositing, c.pagesInFullScreen), c.expected)
        << int(c.compositing) << " with " << c.pagesInFullScreen << " in full screen";
  }
}

}  // namespace
}  // namespace kv::rules
