#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "client/monitor.hpp"
#include "client/open_in_browser.hpp"
#include "client/update_action.hpp"
#include "client/update_check.hpp"
#include "fake_desktop.hpp"

namespace kv::client {
namespace {

using namespace std::chrono_literals;
using Events = std::vector<std::string>;

// A release endpoint on loopback whose answer the test changes between checks. Each request
// lands in the journal as "server.check", so it takes its place among the port calls.
class ReleaseServer {
 public:
  explicit ReleaseServer(fake::Journal& journal) : journal_(journal) {
    port_ = server_.bind_to_any_port("127.0.0.1");
    server_.Get("/api/v1/release", [this](const httplib::Request&, httplib::Response& response) {
      journal_.add("server.check");
      std::function<void()> during;
      std::optional<std::string> tag;
      {
        std::lock_guard lock(mutex_);
        during = std::exchange(duringNextCheck_, {});
        tag = tag_;
      }
      if (during) during();
      if (!tag) {
        response.status = 500;
        return;
      }
      const std::string files = "{\"kestravane-macos.dmg\":\"" + base() + "/dl/" + *tag +
                                ".dmg\",\"kestravane-linux-amd64.tar.xz\":\"" + base() + "/dl/" +
                                *tag + ".tar.xz\"}";
      response.set_content(
          "{\"version\":\"" + *tag + "\",\"tag\":\"" + *tag + "\",\"files\":" + files + "}",
          "application/json");
    });
    // Bound and listening already, so requests queue until the loop accepts them.
    listener_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~ReleaseServer() {
    server_.stop();
    listener_.join();
  }

  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // The release tag to answer with; nothing makes the endpoint fail.
  void answer(std::optional<std::string> tag) {
    std::lock_guard lock(mutex_);
    tag_ = std::move(tag);
  }
  // Runs inside the next request before it is answered.
  void duringNextCheck(std::function<void()> action) {
    std::lock_guard lock(mutex_);
    duringNextCheck_ = std::move(action);
  }

 private:
  fake::Journal& journal_;
  httplib::Server server_;
  int port_ = 0;
  std::thread listener_;
  std::mutex mutex_;
  std::optional<std::string> tag_;
  std::function<void()> duringNextCheck_;
};

// A clock that moves only when the test says, so tick rules show in the order of events.
class ManualClock final : public MonitorClock {
 public:
  time_point now() const override {
    std::lock_guard lock(mutex_);
    return now_;
  }
  bool waitUntil(std::stop_token stop, time_point when) override {
    std::unique_lock lock(mutex_);
    waitingUntil_ = when;
    changed_.notify_all();
    changed_.wait(lock, stop, [&] { return now_ >= when; });
    waitingUntil_.reset();
    return !stop.stop_requested();
  }
  void advance(std::chrono::nanoseconds by) {
    {
      std::lock_guard lock(mutex_);
      now_ += by;
    }
    changed_.notify_all();
  }
  // Blocks until the loop waits for a time still to come: everything due has been done.
  // The limit only keeps a broken build from hanging the run.
  bool awaitIdle() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 30s, [&] { return waitingUntil_ && *waitingUntil_ > now_; });
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable_any changed_;
  time_point now_ = time_point{} + 24h;
  std::optional<time_point> waitingUntil_;
};

// The monitor's ports: the main window, the tray menu with its update entry, notifications.
struct MonitorFixture {
  explicit MonitorFixture(MonitorTiming timing = {})
      : server(journal),
        window(journal, {}),
        menu(journal),
        updateItem(menu.addEntry("Check for updates")),
        notifier(journal, "the notification server is away"),
        monitor{.siteBase = server.base(),
                .latestUpdate = latestUpdate,
                .updateItem = updateItem,
                .menu = menu,
                .notifier = notifier,
                .window = window,
                .openInBrowser = opener,
                .timing = timing} {
    opener.bind([this](const std::string& url) -> desktop::Error {
      trayOpened = url;
      return std::nullopt;
    });
    journal.clear();
  }

  std::string latest() const {
    const auto update = latestUpdate.load();
    return update ? update->latestVersion : "none";
  }
  std::string pickUpdateEntry() {
    openUpdate(latestUpdate, opener, monitor.siteBase);
    return trayOpened;
  }

  fake::Journal journal;
  ReleaseServer server;
  fake::FakeWindow window;
  fake::FakeMenu menu;
  desktop::MenuItem& updateItem;
  fake::FakeNotifier notifier;
  LatestUpdate latestUpdate;
  OpenInBrowser opener;
  std::string trayOpened;
  Monitor monitor;
};

TEST(UpdateMonitor, ChecksPublishRelabelAndNotifyOnlyWhenAnUpdateFirstBecomesKnown) {
  struct Step {
    std::optional<std::string> answer;  // release tag; nothing: the endpoint fails
    std::string latest;
    Events calls;
    std::string label;
    std::string trayOpens;  // after the server's base
  };
  const std::string notify037 =
      "notify update-0.37.0 | KestraVane update | Version 0.37.0 is available.";
  const std::vector<Step> steps{
      {{}, "none", {"server.check"}, "Check for updates", "/downloads"},
      {"v0.37.0",
       "0.37.0",
       {"server.check", "item.setLabel Update to v0.37.0", "menu.refresh", notify037},
       "Update to v0.37.0",
       "/dl/v0.37.0.tar.xz"},
      {"v0.37.0",
       "0.37.0",
       {"server.check", "item.setLabel Update to v0.37.0", "menu.refresh"},
       "Update to v0.37.0",
       "/dl/v0.37.0.tar.xz"},
      {{}, "none", {"server.check"}, "Update to v0.37.0", "/downloads"},
      {"v0.37.0",
       "0.37.0",
       {"server.check", "item.setLabel Update to v0.37.0", "menu.refresh", notify037},
       "Update to v0.37.0",
       "/dl/v0.37.0.tar.xz"},
      {"v0.38.0",
       "0.38.0",
       {"server.check", "item.setLabel Update to v0.38.0", "menu.refresh"},
       "Update to v0.38.0",
       "/dl/v0.38.0.tar.xz"},
      {"v0.36.1", "none", {"server.check"}, "Update to v0.38.0", "/downloads"},
      {"0.36.0", "none", {"server.check"}, "Update to v0.38.0", "/downloads"},
  };
  MonitorFixture fixture;
  std::stop_source stop;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    fixture.server.answer(step.answer);
    fixture.journal.clear();
    runUpdateCheck(fixture.monitor, stop.get_token());
    EXPECT_EQ(fixture.latest(), step.latest) << "step " << i;
    EXPECT_EQ(fixture.journal.events(), step.calls) << "step " << i;
    EXPECT_EQ(fixture.menu.labels()[0], step.label) << "step " << i;
    EXPECT_EQ(fixture.pickUpdateEntry(), fixture.server.base() + step.trayOpens) << "step " << i;
  }

  // The release's words reach neither the tray nor the notice: only the version from its tag.
  fixture.server.answer("v0.39.0- URGENT <b>account locked</b> call +44 20 7946 " +
                        std::string(3000, '0'));
  fixture.journal.clear();
  runUpdateCheck(fixture.monitor, stop.get_token());
  EXPECT_EQ(fixture.journal.events(),
            (Events{"server.check", "item.setLabel Update to v0.39.0", "menu.refresh",
                    "notify update-0.39.0 | KestraVane update | Version 0.39.0 is available."}));
}

TEST(UpdateMonitor, AClickOnTheUpdateNotificationOpensWhatTheTrayEntryOpensThen) {
  struct Step {
    std::optional<std::string> answer;  // release tag; nothing: the endpoint fails
    std::string opens;                  // after the server's base
  };
  // Only the first check notifies; the bubble stays, and its click follows what is known.
  const std::vector<Step> steps{
      {"v0.37.0", "/dl/v0.37.0.tar.xz"},
      {"v0.38.0", "/dl/v0.38.0.tar.xz"},
      {{}, "/downloads"},
  };
  MonitorFixture fixture;
  std::stop_source stop;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    fixture.server.answer(steps[i].answer);
    runUpdateCheck(fixture.monitor, stop.get_token());
    fixture.trayOpened.clear();
    ASSERT_TRUE(fixture.notifier.click("update-0.37.0")) << "step " << i;
    EXPECT_EQ(fixture.trayOpened, fixture.server.base() + steps[i].opens) << "step " << i;
  }
}

TEST(UpdateMonitor, PageScriptCarriesTheUpdateKnownAtEachRun) {
  MonitorFixture fixture;
  ManualClock clock;
  fixture.server.answer("v0.37.0");
  std::jthread loop([&](std::stop_token stop) { backgroundLoop(stop, fixture.monitor, clock); });
  ASSERT_TRUE(clock.awaitIdle());
  EXPECT_NE(fixture.window.lastScript().find("0.37.0"), std::string::npos);

  fixture.server.answer({});
  clock.advance(3h);
  ASSERT_TRUE(clock.awaitIdle());
  EXPECT_EQ(fixture.window.lastScript().find("0.37.0"), std::string::npos);
}

TEST(UpdateMonitor, TicksThatCameDueWhileBusyAreTakenOnceAndNeverMadeUp) {
  MonitorFixture fixture(MonitorTiming{.checkPeriod = 102s, .refreshPeriod = 5s});
  ManualClock clock;
  std::jthread loop([&](std::stop_token stop) { backgroundLoop(stop, fixture.monitor, clock); });
  const auto after = [&](std::chrono::nanoseconds advance) {
    fixture.journal.clear();
    clock.advance(advance);
    EXPECT_TRUE(clock.awaitIdle());
    return fixture.journal.events();
  };

  ASSERT_TRUE(clock.awaitIdle());  // the first check, then the page at once
  EXPECT_EQ(fixture.journal.events(), (Events{"server.check", "window.runScript"}));
  EXPECT_EQ(after(5s), Events{"window.runScript"});   // t = 5
  EXPECT_EQ(after(95s), Events{"window.runScript"});  // t = 100: 18 ticks, one run
  // t = 102: a check tick, and the check takes 12 s: the page waits for it, then the one
  // refresh tick that came due meanwhile runs straight after; the one after that is lost.
  fixture.server.duringNextCheck([&] { clock.advance(12s); });
  EXPECT_EQ(after(2s), (Events{"server.check", "window.runScript", "window.runScript"}));
  EXPECT_EQ(after(1s), Events{"window.runScript"});  // t = 115: the rhythm resumes in phase
}

TEST(UpdateMonitor, StopWhileWaitingEndsTheLoopWithNoFurtherRun) {
  // Periods long enough that only the stop can end the wait.
  MonitorFixture fixture(MonitorTiming{.checkPeriod = 3h, .refreshPeriod = 1h});
  std::jthread loop([&](std::stop_token stop) { backgroundLoop(stop, fixture.monitor); });
  ASSERT_TRUE(fixture.journal.waitFor("window.runScript"));
  loop.request_stop();
  loop.join();
  EXPECT_EQ(fixture.journal.events(), (Events{"server.check", "window.runScript"}));
}

TEST(UpdateMonitor, StopDuringACheckEndsItAsFailedAndTheLoopAtItsNextWait) {
  MonitorFixture fixture;
  ManualClock clock;
  fixture.latestUpdate.store(std::make_shared<const rules::Update>(rules::Update{"0.37.0", "u"}));
  std::stop_source stopSource;
  std::mutex mutex;
  std::condition_variable_any released;
  bool release = false;
  // The request hangs until the loop has been told to stop.
  fixture.server.duringNextCheck([&] {
    std::unique_lock lock(mutex);
    released.wait(lock, [&] { return release; });
  });
  std::jthread loop([&](std::stop_token stop) { backgroundLoop(stop, fixture.monitor, clock); });
  ASSERT_TRUE(fixture.journal.waitFor("server.check"));
  loop.request_stop();
  loop.join();
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  released.notify_all();
  EXPECT_EQ(fixture.latest(), "none");
  EXPECT_EQ(fixture.journal.events(), (Events{"server.check", "window.runScript"}));
}

}  // namespace
}  // namespace kv::client
