#pragma once
#include <chrono>
#include <optional>

namespace kv::rules {

// How often a page may save files without the user: a download that follows the user's own
// click or key is saved; others at most one every `interval`. Of those past the limit, the
// first is cancelled with a notice and the rest quietly, until one is allowed again. Pure:
// the caller brings the time.
class DownloadPace {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Answer { save, cancelWithNotice, cancel };

  explicit DownloadPace(Clock::duration interval = std::chrono::seconds(10))
      : interval_(interval) {}

  // The answer for a download starting now; userActed: the user's click or key led to it.
  Answer take(Clock::time_point now, bool userActed);

 private:
  const Clock::duration interval_;
  std::optional<Clock::time_point> lastUnasked_;  // the last one saved without the user
  bool noticed_ = false;  // the cancellations since then have been announced
};

}  // namespace kv::rules
