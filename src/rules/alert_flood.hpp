#pragma once
#include <chrono>
#include <deque>
#include <optional>

namespace kv::rules {

// Keeps a site's alerts from flooding the desktop at market open. At most `limit` alerts
// are shown in any `window`; the ones past that are counted into one summary ("N more
// alerts"), which is posted once the burst has settled for a moment and then updated in
// place at most every `summaryEvery`. The burst ends when the rate falls under the limit
// again; the next one counts from 1. Pure: the caller brings the time.
class AlertFlood {
 public:
  using Clock = std::chrono::steady_clock;
  using TimePoint = Clock::time_point;
  struct Limits {
    unsigned limit = 5;
    Clock::duration window = std::chrono::seconds(10);
    Clock::duration settle = std::chrono::seconds(1);
    Clock::duration summaryEvery = std::chrono::seconds(3);
  };

  AlertFlood() = default;
  explicit AlertFlood(Limits limits) : limits_(limits) {}

  // Whether an alert arriving now is shown; false: it went into the summary.
  bool admit(TimePoint now);
  // When the summary is next to be posted or updated; none while it is up to date.
  std::optional<TimePoint> summaryDue() const { return summaryDue_; }
  // The count the summary shows now, once summaryDue has come; marks it posted.
  unsigned takeSummary(TimePoint now);

 private:
  Limits limits_;
  std::deque<TimePoint> shown_;  // alerts shown within the last window, oldest first
  unsigned heldInBurst_ = 0;
  unsigned summaryCount_ = 0;  // what the next summary says (the burst it was due for)
  std::optional<TimePoint> summaryDue_;
  std::optional<TimePoint> lastSummary_;
};

}  // namespace kv::rules
