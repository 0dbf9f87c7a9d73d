// The adapter's own warnings reach the client's log; the toolkit's chatter stays behind the
// debug switch.
#include <gtest/gtest.h>
#include <glib.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "desktop/gtk/base/process_setup.hpp"
#include "desktop/gtk/glib/caught.hpp"

namespace {

using kv::desktop::gtk::logCaught;
using kv::desktop::gtk::routeToolkitLogs;
using kv::desktop::gtk::WarningsToClient;
using Warnings = std::vector<std::pair<std::string, std::string>>;

// Expects a record only for warnings and criticals from the client's own domains, and only while
// the receiver exists.
TEST(ClientWarnings, CaughtFailuresAndOwnWarningsBecomeRecordsAndNothingElseDoes) {
  // Both switches are cleared before the routing is set up, so the outcome does not depend on the
  // environment the tests run in.
  unsetenv("KESTRAVANE_DEBUG");
  unsetenv("G_MESSAGES_DEBUG");
  routeToolkitLogs();
  // Declared outside the block because the callback holds a reference to it and must not outlive
  // it.
  Warnings seen;
  {
    const WarningsToClient toClient(
        [&seen](const std::string& message, const std::string& reason) {
          seen.emplace_back(message, reason);
        });
    try {
      throw std::runtime_error("No space left on device");
    } catch (...) {
      // Called inside the handler, where the exception is still current: its text becomes the
      // reason, and the activity plus "failed" the message.
      logCaught("kv-window-window-state", "saving the window state");
    }
    try {
      throw 7;
    } catch (...) {
      // An int carries no text, so the reason is a fixed phrase.
      logCaught("kv-web-downloads", "choosing a download's file");
    }
    // Split at the colon followed by a blank; the double colon in GtkWindow::nope stays in the
    // message.
    g_log("kv-glib-signal", G_LOG_LEVEL_WARNING, "cannot connect GtkWindow::nope: no such signal");
    // With nothing to split at, the whole text is the message and the reason stays empty.
    g_log("kv-glib-signal", G_LOG_LEVEL_CRITICAL, "a warning without a reason");
    g_log("kv-web-page-owner", G_LOG_LEVEL_DEBUG, "navigation allowed: the site");
    g_log("kv-web-page-owner", G_LOG_LEVEL_MESSAGE, "a message is no warning");
    g_log("Gtk", G_LOG_LEVEL_WARNING, "toolkit chatter: stays behind the switch");
    g_log(nullptr, G_LOG_LEVEL_WARNING, "no domain: not the client's");
  }
  // The receiver ended with the block above, so this warning must not add a fifth record.
  g_log("kv-window-window-state", G_LOG_LEVEL_WARNING, "after the client's log went: to GLib");

  EXPECT_EQ(seen, (Warnings{
                      {"saving the window state failed", "No space left on device"},
                      {"choosing a download's file failed", "an unknown exception"},
                      {"cannot connect GtkWindow::nope", "no such signal"},
                      {"a warning without a reason", ""},
                  }));
}

}  // namespace
