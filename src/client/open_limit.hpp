#pragma once
#include <chrono>
#include <functional>
#include <mutex>

namespace kv::client {

// How many browser opens web content may cause: a few in a row, then one a second. A page
// that posts, navigates or opens windows in a loop cannot flood the desktop with browsers.
// Safe from any thread.
class OpenLimit {
 public:
  using Clock = std::chrono::steady_clock;

  explicit OpenLimit(std::function<Clock::time_point()> now = Clock::now, int burst = 5,
                     Clock::duration interval = std::chrono::seconds(1));

  // True when one more open is allowed now (and counts it).
  bool take();

 private:
  std::function<Clock::time_point()> now_;
  const int burst_;
  const Clock::duration interval_;
  std::mutex mutex_;
  // The moment the allowance is full again; nothing spent before that moment's burst.
  Clock::time_point fullAt_{};
};

}  // namespace kv::client
