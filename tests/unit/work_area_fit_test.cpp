/*
 * Table-driven checks of the two pure functions that size a window to a screen's work area and
 * decide whether its saved position can be reused. Each table row runs through one loop, and its
 * label is printed on failure to identify the row. The position cases take sizes as already
 * fitted, so fitting comes first.
 */
#include "rules/work_area_fit.hpp"

#include <gtest/gtest.h>

namespace {

using kv::rules::fitToWorkArea;
using kv::rules::Point;
using kv::rules::positionToRestore;
using kv::rules::Rect;
using kv::rules::Size;

TEST(FitToWorkArea, KeepsTheWantedSizeWhereItFitsAndTheMinimumAlways) {
  const Size wanted{1440, 900}, minimum{420, 560};
  struct Case {
    const char* screen;
    Size workArea;
    Size expected;
  };
  // Width and height are settled separately: a 400x1000 area gives 420x900, the width raised to
  // the minimum while the height stays as wanted. Zero or negative means unknown and leaves that
  // side at the wanted value.
  const Case cases[] = {
      {"roomy", {1920, 1050}, {1440, 900}},
      {"exactly the wanted size", {1440, 900}, {1440, 900}},
      {"narrower only", {1400, 1000}, {1400, 900}},
      {"lower only: a 1440x900 screen less its panel", {1440, 868}, {1440, 868}},
      {"smaller both ways", {1280, 720}, {1280, 720}},
      {"narrower than the minimum", {400, 1000}, {420, 900}},
      {"lower than the minimum", {1280, 500}, {1280, 560}},
      {"smaller than the minimum both ways", {320, 480}, {420, 560}},
      {"unknown", {0, 0}, {1440, 900}},
      {"unknown height", {1024, -1}, {1024, 900}},
  };
  for (const auto& c : cases) {
    const Size got = fitToWorkArea(wanted, c.workArea, minimum);
    EXPECT_EQ(got, c.expected) << c.screen << ": got " << got.width << "x" << got.height;
  }
}

TEST(PositionToRestore, OnlyWhereTheWholeFittedWindowLiesOnOneWorkArea) {
  // A 1920x1080 screen with a 32 px panel on top, and a 1280x1024 one to its right.
  const Rect left{0, 32, 1920, 1048}, right{1920, 0, 1280, 1024};
  const Rect both[] = {left, right};
  struct Case {
    const char* layout;
    Point saved;
    Size size;
    bool restored;
  };
  // Edges may touch: 32 + 1048 ends exactly at 1080. Spanning 1500 to 2300 is refused although the
  // two areas together cover it. 2147483600 + 800 exceeds a 32-bit int.
  const Case cases[] = {
      {"inside", {100, 100}, {1440, 900}, true},
      {"filling the work area exactly", {0, 32}, {1920, 1048}, true},
      {"a saved 2600 wide window fitted to 1920, its corner at 460",
       {460, 100},
       {1920, 640},
       false},
      {"running off the bottom", {100, 500}, {1440, 900}, false},
      {"under the panel", {100, 0}, {1440, 900}, false},
      {"left of every screen", {-10, 100}, {800, 600}, false},
      {"wholly on the second screen", {2000, 10}, {1200, 1000}, true},
      {"across both screens", {1500, 100}, {800, 600}, false},
      {"where a screen used to be", {4000, 100}, {800, 600}, false},
      {"so far out the sum would wrap", {2147483600, 100}, {800, 600}, false},
      {"no size", {100, 100}, {0, 0}, false},
  };
  for (const auto& c : cases) {
    const auto got = positionToRestore(c.saved, c.size, both);
    EXPECT_EQ(got.has_value(), c.restored) << c.layout;
    // A restored position must be the saved one unchanged, not nudged to fit.
    if (got) {
      EXPECT_EQ(*got, c.saved) << c.layout;
    }
  }
  EXPECT_FALSE(positionToRestore({100, 100}, {800, 600}, {}).has_value()) << "no monitor known";
}

}  // namespace
