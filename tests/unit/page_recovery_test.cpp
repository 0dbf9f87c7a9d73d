#include "rules/page_recovery.hpp"

#include <gtest/gtest.h>

namespace kv::rules {
namespace {

using std::chrono::seconds;

TEST(OfflineRetryDelay, StartsAt5SecondsAndDoublesUpTo5Minutes) {
  const std::pair<unsigned, seconds> cases[] = {
      {0, seconds(5)},   {1, seconds(5)},    {2, seconds(10)},    {3, seconds(20)},
      {4, seconds(40)},  {5, seconds(80)},   {6, seconds(160)},   {7, seconds(300)},
      {8, seconds(300)}, {64, seconds(300)}, {~0u, seconds(300)},
  };
  for (const auto& [failures, delay] : cases)
    EXPECT_EQ(offlineRetryDelay(failures), delay) << failures << " failures";
}

TEST(PageHangAction, ABarWhileShownAReloadOncePerHangWhileHidden) {
  using std::chrono::milliseconds;
  struct Case {
    const char* what;
    HangFacts facts;
    HangAction action;
  };
  const Case cases[] = {
      {"shown, a short pause", {milliseconds(9999), true, false}, HangAction::none},
      {"shown, 10 s without an answer", {seconds(10), true, false}, HangAction::showBar},
      {"shown, long past a minute: still the user's call",
       {seconds(600), true, false},
       HangAction::showBar},
      {"hidden, 10 s: no bar nobody sees", {seconds(10), false, false}, HangAction::none},
      {"hidden, just short of a minute", {milliseconds(59999), false, false}, HangAction::none},
      {"hidden, a minute", {seconds(60), false, false}, HangAction::reload},
      {"hidden, reloaded already in this hang", {seconds(600), false, true}, HangAction::none},
  };
  for (const auto& c : cases) EXPECT_EQ(pageHangAction(c.facts), c.action) << c.what;
}

TEST(CrashRestarts, AllowsThreeInAnyMinute) {
  const CrashRestarts::Clock::time_point t0{};
  // (seconds since t0, allowed)
  const std::pair<int, bool> steps[] = {
      {0, true},   {1, true},   {2, true},  // three in a row
      {3, false},  {59, false},             // the fourth waits for the first to age out
      {60, true},                           // the first is a minute old now
      {61, true},  {62, true},              // as are the second and third
      {63, false},                          // 60, 61 and 62 fill the minute again
      {200, true},                          // a quiet spell restores the budget
  };
  CrashRestarts restarts;
  for (const auto& [at, allowed] : steps)
    EXPECT_EQ(restarts.take(t0 + seconds(at)), allowed) << "at " << at << " s";
}

}  // namespace
}  // namespace kv::rules
