#pragma once
#include <chrono>
#include <deque>

namespace kv::rules {

// The wait before loading a page again after `failures` failed loads in a row (1 for the
// first): 5 s, doubling each time, never more than 5 minutes.
std::chrono::seconds offlineRetryDelay(unsigned failures);

// Brings a page back after its web process ended, but not in a loop: at most 3 restarts in
// any minute. Past that the window shows its own page and waits for the user.
class CrashRestarts {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int perMinute = 3;

  // Whether a restart at `now` stays within the budget; it is counted when it does.
  bool take(Clock::time_point now);

 private:
  std::deque<Clock::time_point> recent_;
};

}  // namespace kv::rules
