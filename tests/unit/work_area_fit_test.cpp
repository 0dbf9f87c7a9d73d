#include "rules/work_area_fit.hpp"

#include <gtest/gtest.h>

namespace {

using kv::rules::fitToWorkArea;
using kv::rules::Size;

TEST(FitToWorkArea, KeepsTheWantedSizeWhereItFitsAndTheMinimumAlways) {
  const Size wanted{1440, 900}, minimum{420, 560};
  struct Case {
    const char* screen;
    Size workArea;
    Size expected;
  };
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

}  // namespace
