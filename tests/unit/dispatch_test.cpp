// The shell's UI-thread dispatch: work from other threads runs on the UI thread, waited calls
// return once it has run, and nothing ever waits forever, before the loop runs or after it.
#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "desktop/gtk/base/ui_thread.hpp"

namespace {

using kv::desktop::gtk::UiThread;

// Plays the main loop on this thread (the UI thread) until done() holds. A short timer keeps
// the blocking iteration waking up to look again.
void runLoopUntil(const std::function<bool()>& done) {
  const guint wake = g_timeout_add(
      5, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  while (!done()) g_main_context_iteration(nullptr, TRUE);
  g_source_remove(wake);
}

void drainLoop() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

TEST(UiThreadDispatch, CallFromAnotherThreadRunsOnTheUiThreadAndWaitsForIt) {
  UiThread ui;
  ui.open();
  std::thread::id ranOn;
  int value = 0, seenAfterCall = 0;
  std::atomic<bool> finished{false};
  std::thread worker([&] {
    ui.call([&] {
      ranOn = std::this_thread::get_id();
      value = 42;
    });
    seenAfterCall = value;
    finished = true;
  });
  runLoopUntil([&] { return finished.load(); });
  worker.join();
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_EQ(seenAfterCall, 42);
}

TEST(UiThreadDispatch, CallAndPostOnTheUiThreadRunInline) {
  UiThread ui;  // not even open: the UI thread itself never waits on the loop
  int calls = 0;
  ui.call([&] { ++calls; });
  ui.post([&] { ++calls; });
  EXPECT_EQ(calls, 2);
}

TEST(UiThreadDispatch, OtherThreadsNeverWaitOutsideTheRunningLoop) {
  // Before open() and after close(), calls from elsewhere return at once and their work
  // never runs later either.
  for (const bool openThenClose : {false, true}) {
    UiThread ui;
    if (openThenClose) {
      ui.open();
      ui.close();
    }
    std::atomic<int> ran{0};
    std::thread([&] {
      ui.call([&] { ++ran; });
      ui.post([&] { ++ran; });
    }).join();
    drainLoop();
    EXPECT_EQ(ran.load(), 0) << (openThenClose ? "after close" : "before open");
  }
}

TEST(UiThreadDispatch, CloseReleasesACallerWhoseWorkHasNotStarted) {
  UiThread ui;
  ui.open();
  std::atomic<bool> ran{false}, returned{false};
  std::thread worker([&] {
    ui.call([&] { ran = true; });
    returned = true;
  });
  // The loop never runs while the worker waits; closing must release it all the same.
  ui.close();
  worker.join();
  drainLoop();
  EXPECT_TRUE(returned.load());
  EXPECT_FALSE(ran.load());
}

TEST(UiThreadDispatch, PostHandsOverWithoutWaitingAndTheShutdownStillTravels) {
  UiThread ui;
  ui.open();
  std::atomic<int> ran{0};
  std::thread([&] { ui.post([&] { ++ran; }); }).join();  // returns before the loop ran
  EXPECT_EQ(ran.load(), 0);
  runLoopUntil([&] { return ran.load() == 1; });

  ui.close();
  std::thread([&] { ui.postAlways([&] { ++ran; }); }).join();
  runLoopUntil([&] { return ran.load() == 2; });
}

TEST(UiThreadDispatch, ManyThreadsCallingAtOnceRunOneAtATimeOnTheUiThread) {
  UiThread ui;
  ui.open();
  constexpr int threads = 4, callsEach = 250;
  int counter = 0;  // touched only on the UI thread: no lock needed, and none is taken
  std::atomic<int> finished{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      for (int i = 0; i < callsEach; ++i) ui.call([&] { ++counter; });
      ++finished;
    });
  }
  runLoopUntil([&] { return finished.load() == threads; });
  for (auto& worker : workers) worker.join();
  EXPECT_EQ(counter, threads * callsEach);
}

}  // namespace
