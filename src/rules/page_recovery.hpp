#pragma once
#include <chrono>
#include <deque>

namespace kv::rules {

// The wait before loading a page again after `failures` failed loads in a row (1 for the
// first): 5 s, doubling each time, never more than 5 minutes.
std::chrono::seconds offlineRetryDelay(unsigned failures);

// What the client does about a page whose web process has not answered for a while. While
// the window is shown the user decides: after 10 s a bar says so and offers Wait and Reload.
// While it is hidden nobody can: after 60 s the page is reloaded (its web process ended),
// once per hang.
enum class HangAction { none, showBar, reload };

struct HangFacts {
  std::chrono::milliseconds silentFor;  // since the web process last answered, or since Wait
  bool windowShown = true;
  bool reloadedThisHang = false;
};

inline constexpr std::chrono::seconds hangBarAfter{10};
inline constexpr std::chrono::seconds hangReloadAfter{60};

HangAction pageHangAction(const HangFacts& facts);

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
