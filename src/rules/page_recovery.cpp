/*
 * Paces a page's return after failed loads, hangs and crashes; callers supply the counts and
 * times, and only CrashRestarts keeps state.
 */
#include "rules/page_recovery.hpp"

#include <algorithm>

namespace kv::rules {

std::chrono::seconds offlineRetryDelay(unsigned failures) {
  constexpr std::chrono::seconds first{5}, longest{300};
  std::chrono::seconds delay = first;
  // Stopping at the cap keeps a large count from overflowing: 7 failures reach 320 s, cut to 300.
  for (unsigned n = 1; n < failures && delay < longest; ++n) delay *= 2;
  return std::min(delay, longest);
}

HangAction pageHangAction(const HangFacts& facts) {
  if (facts.windowShown)
    return facts.silentFor >= hangBarAfter ? HangAction::showBar : HangAction::none;
  if (facts.reloadedThisHang) return HangAction::none;
  return facts.silentFor >= hangReloadAfter ? HangAction::reload : HangAction::none;
}

bool CrashRestarts::take(Clock::time_point now) {
  while (!recent_.empty() && now - recent_.front() >= std::chrono::minutes(1)) recent_.pop_front();
  // A refused restart is not recorded, so refusals never lengthen the wait.
  if (recent_.size() >= perMinute) return false;
  recent_.push_back(now);
  return true;
}

}  // namespace kv::rules
