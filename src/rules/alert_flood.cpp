#include "rules/alert_flood.hpp"

#include <algorithm>

namespace kv::rules {

bool AlertFlood::admit(TimePoint now) {
  while (!shown_.empty() && now - shown_.front() >= limits_.window) shown_.pop_front();
  if (shown_.size() < limits_.limit) {
    shown_.push_back(now);
    // The burst is over. A summary still due keeps the count of the burst it belongs to.
    heldInBurst_ = 0;
    return true;
  }
  summaryCount_ = ++heldInBurst_;
  if (!summaryDue_) {
    TimePoint due = now + limits_.settle;
    if (lastSummary_) due = std::max(due, *lastSummary_ + limits_.summaryEvery);
    summaryDue_ = due;
  }
  return false;
}

unsigned AlertFlood::takeSummary(TimePoint now) {
  summaryDue_.reset();
  lastSummary_ = now;
  return summaryCount_;
}

}  // namespace kv::rules
