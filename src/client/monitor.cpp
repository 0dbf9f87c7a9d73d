/*
 * Runs the first update check, then alternates between running the page script and waiting for the
 * next tick or a stop request.
 */
#include "client/monitor.hpp"

#include <algorithm>

#include "client/page_refresh.hpp"
#include "client/update_check.hpp"

namespace kv::client {

void backgroundLoop(std::stop_token stop, const Monitor& monitor, MonitorClock& clock) {
  runUpdateCheck(monitor, stop);
  // The tickers start once the first check has ended.
  const auto start = clock.now();
  Ticker checkTicker(start, monitor.timing.checkPeriod);
  Ticker refreshTicker(start, monitor.timing.refreshPeriod);
  for (;;) {
    refreshPage(monitor);
    // Leaving this inner loop by break leads back to refreshPage, so a check tick refreshes the
    // page too.
    for (;;) {
      if (stop.stop_requested()) return;
      const auto now = clock.now();
      // When both tickers are due the check goes first; the refresh tick stays due and is taken on
      // the next pass.
      if (checkTicker.ready(now)) {
        checkTicker.take(now);
        runUpdateCheck(monitor, stop);
        break;
      }
      if (refreshTicker.ready(now)) {
        refreshTicker.take(now);
        break;
      }
      if (!clock.waitUntil(stop, std::min(checkTicker.due(), refreshTicker.due()))) return;
    }
  }
}

}  // namespace kv::client
