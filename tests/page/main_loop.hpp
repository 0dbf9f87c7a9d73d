#pragma once
// Waiting in page tests: the default main context runs until a condition holds.
#include <glib.h>

#include <chrono>
#include <functional>

namespace kv::test {

// Runs the default main context until done() holds or patience runs out; returns done().
// The default is long enough for a cold web process on a loaded machine: a hang becomes a
// failure, never a stuck test.
inline bool spinUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds patience = std::chrono::seconds(60)) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  // A steady tick wakes a blocking iteration so the clock gets looked at.
  const guint tick = g_timeout_add(
      25, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    g_main_context_iteration(nullptr, TRUE);
  }
  g_source_remove(tick);
  return done();
}

}  // namespace kv::test
