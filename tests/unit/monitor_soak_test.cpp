// The update monitor over a long run: a hundred thousand page refreshes and hundreds of
// release checks against a loopback server, on a clock that jumps to each due time.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "client/monitor.hpp"
#include "client/open_in_browser.hpp"
#include "fake_desktop.hpp"

namespace kv::client {
namespace {

using namespace std::chrono_literals;

// The release endpoint answers 0.37.0 and fails in turn, so every other check publishes an
// update after none was known: the path that relabels, refreshes the menu and notifies.
class AlternatingReleaseServer {
 public:
  explicit AlternatingReleaseServer(fake::Journal& journal) : journal_(journal) {
    port_ = server_.bind_to_any_port("127.0.0.1");
    server_.Get("/api/v1/release", [this](const httplib::Request&, httplib::Response& response) {
      journal_.add("server.check");
      if (requests_.fetch_add(1) % 2 == 1) {
        response.status = 500;
        return;
      }
      response.set_content(R"({"tag":"v0.37.0"})", "application/json");
    });
    listener_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~AlternatingReleaseServer() {
    while (!server_.is_running()) std::this_thread::yield();
    server_.stop();
    listener_.join();
  }
  AlternatingReleaseServer(const AlternatingReleaseServer&) = delete;
  AlternatingReleaseServer& operator=(const AlternatingReleaseServer&) = delete;

  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  fake::Journal& journal_;
  httplib::Server server_;
  int port_ = 0;
  std::atomic<unsigned> requests_{0};
  std::thread listener_;
};

// A test clock that the loop moves by waiting: each wait jumps straight to the time asked
// for, so every tick comes due in its order and simulated minutes pass in moments. Asked
// to wait past the horizon (counted from the first wait), it ends the loop instead.
class JumpingClock final : public MonitorClock {
 public:
  JumpingClock(std::chrono::nanoseconds horizon, std::function<void(std::size_t)> afterWait)
      : horizon_(horizon), afterWait_(std::move(afterWait)) {}

  time_point now() const override { return now_; }
  bool waitUntil(std::stop_token stop, time_point when) override {
    if (!end_) end_ = now_ + horizon_;
    if (stop.stop_requested() || when > *end_) return false;
    now_ = std::max(now_, when);
    afterWait_(++waits_);
    return true;
  }
  std::size_t waits() const { return waits_; }

 private:
  const std::chrono::nanoseconds horizon_;
  const std::function<void(std::size_t)> afterWait_;
  time_point now_ = time_point{} + 24h;
  std::optional<time_point> end_;
  std::size_t waits_ = 0;
};

// This process's resident set size in bytes.
std::size_t residentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t sizePages = 0;
  std::size_t residentPages = 0;
  statm >> sizePages >> residentPages;
  return residentPages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers hold freed blocks back on purpose, so resident size says nothing there;
// under AddressSanitizer the leak checker at exit does this job instead.
constexpr bool kResidentSizeMeaningful = false;
#else
constexpr bool kResidentSizeMeaningful = true;
#endif

TEST(UpdateMonitorSoak, AHundredThousandRefreshesKeepCountsExactAndMemoryFlat) {
  constexpr std::size_t kRefreshes = 100'000;
  constexpr auto kRefreshPeriod = 10ms;
  // A check every 50 refreshes, set one nanosecond off so that no check tick ever falls on
  // a refresh tick and each wait brings exactly one tick due.
  constexpr auto kCheckPeriod = std::chrono::nanoseconds(50 * kRefreshPeriod) + 1ns;
  const auto horizon = std::chrono::nanoseconds(kRefreshes * kRefreshPeriod);
  const std::size_t checkTicks = horizon / kCheckPeriod;  // 1999
  constexpr std::size_t kWarmUpWaits = 10'000;

  fake::Journal journal;
  journal.keepCountsOnly();
  AlternatingReleaseServer server(journal);
  fake::FakeWindow window(journal, {});
  fake::FakeMenu menu(journal);
  desktop::MenuItem& updateItem = menu.addEntry("Check for updates");
  fake::FakeNotifier notifier(journal);
  LatestUpdate latestUpdate;
  const OpenInBrowser opener;
  const Monitor monitor{
      .siteBase = server.base(),
      .latestUpdate = latestUpdate,
      .updateItem = updateItem,
      .menu = menu,
      .notifier = notifier,
      .window = window,
      .openInBrowser = opener,
      .timing = {
          .checkPeriod = kCheckPeriod, .refreshPeriod = kRefreshPeriod, .checkDeadline = 20s}};

  std::size_t residentAfterWarmUp = 0;
  JumpingClock clock(horizon, [&](std::size_t waits) {
    if (waits == kWarmUpWaits) residentAfterWarmUp = residentBytes();
  });
  std::stop_source stop;
  backgroundLoop(stop.get_token(), monitor, clock);
  const std::size_t residentAtEnd = residentBytes();

  const std::size_t checks = 1 + checkTicks;
  const std::size_t found = (checks + 1) / 2;  // the first check and every other one after
  EXPECT_EQ(clock.waits(), kRefreshes + checkTicks);
  EXPECT_EQ(journal.count("server.check"), checks);
  // The first run, one per refresh tick, one after each timed check.
  EXPECT_EQ(journal.count("window.runScript"), 1 + kRefreshes + checkTicks);
  EXPECT_EQ(journal.count("item.setLabel Update to v0.37.0"), found);
  EXPECT_EQ(journal.count("menu.refresh"), found);
  EXPECT_EQ(
      journal.count("notify update-0.37.0 | KestraVane update | Version 0.37.0 is available."),
      found);
  EXPECT_EQ(latestUpdate.load(), nullptr) << "the last check failed and clears what was known";

  if (kResidentSizeMeaningful) {
    ASSERT_NE(residentAfterWarmUp, 0u);
    constexpr std::size_t kMargin = 4 * 1024 * 1024;
    EXPECT_LT(residentAtEnd, residentAfterWarmUp + kMargin)
        << "resident " << residentAfterWarmUp / 1024 << " KiB after warm-up, "
        << residentAtEnd / 1024 << " KiB at the end";
  }
}

}  // namespace
}  // namespace kv::client
