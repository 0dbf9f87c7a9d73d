/*
 * Checks the texts that show the connection's state: a clock time, and a window title that carries
 * it. The title is built in two steps, the offline note first and the unread count around it.
 */
#include "rules/live_status.hpp"

#include <gtest/gtest.h>

#include "rules/unread_count.hpp"

namespace kv::rules {
namespace {

// Hour and minute are clamped separately, so 24:60 becomes 23:59 and does not roll over to the
// next day.
TEST(ClockTime, TwoDigitsEachOnA24HourClock) {
  const std::tuple<int, int, const char*> cases[] = {
      {10, 32, "10:32"}, {9, 5, "09:05"},   {0, 0, "00:00"},
      {23, 59, "23:59"}, {24, 60, "23:59"}, {-1, -1, "00:00"},  // out of range: clamped
  };
  for (const auto& [hour, minute, text] : cases)
    EXPECT_EQ(clockTime(hour, minute), text) << hour << ":" << minute;
}

// A count of 0 adds no prefix.
TEST(LiveTitle, SaysSinceWhenTheSiteCannotBeReachedAndKeepsTheUnreadCount) {
  struct Case {
    std::optional<std::string_view> since;
    unsigned unread;
    const char* title;
  };
  const Case cases[] = {
      {std::nullopt, 0, "KestraVane"},
      {"10:32", 0, "KestraVane \u2014 offline since 10:32"},
      {std::nullopt, 3, "(3) KestraVane"},
      {"10:32", 3, "(3) KestraVane \u2014 offline since 10:32"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(titleWithCount(liveTitle("KestraVane", c.since), c.unread), c.title);
}

}  // namespace
}  // namespace kv::rules
