#pragma once
#include <chrono>
#include <stop_token>

namespace kv::client {

// The time the update monitor's tickers follow. Tests substitute a clock they move by hand,
// so tick rules are checked by the order of events, never by how long things take.
class MonitorClock {
 public:
  using time_point = std::chrono::steady_clock::time_point;

  virtual ~MonitorClock() = default;
  virtual time_point now() const = 0;
  // Blocks until `when` or until stop is requested; false when stop was requested.
  virtual bool waitUntil(std::stop_token stop, time_point when) = 0;
};

// The steady clock, waiting on a condition variable that the stop token wakes.
MonitorClock& steadyMonitorClock();

// A periodic ticker that never piles up ticks. Due times keep their phase
// (start + k * period); taking a tick drops every other tick that came due by then.
class Ticker {
 public:
  Ticker(MonitorClock::time_point start, std::chrono::nanoseconds period)
      : period_(period), due_(start + period) {}

  MonitorClock::time_point due() const { return due_; }
  bool ready(MonitorClock::time_point now) const { return now >= due_; }
  void take(MonitorClock::time_point now) {
    const auto missed = (now - due_) / period_;
    due_ += (missed + 1) * period_;
  }

 private:
  std::chrono::nanoseconds period_;
  MonitorClock::time_point due_;
};

}  // namespace kv::client
