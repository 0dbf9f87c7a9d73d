#include "client/monitor_clock.hpp"

#include <condition_variable>
#include <mutex>

namespace kv::client {
namespace {

class SteadyMonitorClock final : public MonitorClock {
 public:
  time_point now() const override { return std::chrono::steady_clock::now(); }

  bool waitUntil(std::stop_token stop, time_point when) override {
    // Nothing but the stop token ever wakes this wait early, so each call may use its own.
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    wake.wait_until(lock, stop, when, [] { return false; });
    return !stop.stop_requested();
  }
};

}  // namespace

MonitorClock& steadyMonitorClock() {
  static SteadyMonitorClock clock;
  return clock;
}

}  // namespace kv::client
