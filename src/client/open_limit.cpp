#include "client/open_limit.hpp"

#include <algorithm>

namespace kv::client {

OpenLimit::OpenLimit(std::function<Clock::time_point()> now, int burst, Clock::duration interval)
    : now_(std::move(now)), burst_(burst), interval_(interval) {}

bool OpenLimit::take() {
  std::lock_guard lock(mutex_);
  // A token bucket kept as one time: every open moves "full again" one interval later; an
  // open is allowed while that stays within burst intervals from now.
  const Clock::time_point now = now_();
  const Clock::time_point next = std::max(fullAt_, now) + interval_;
  if (next - now > burst_ * interval_) return false;
  fullAt_ = next;
  return true;
}

}  // namespace kv::client
