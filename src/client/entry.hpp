#pragma once
#include <functional>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "desktop/app.hpp"
#include "desktop/notifier.hpp"

namespace kv::client {

// Flushes the standard streams and ends the process with status, running no exit handlers:
// the background task may be inside libcurl or OpenSSL, whose global teardown under
// std::exit would pull their state from under it and crash.
[[noreturn]] void endProcessNow(int status);

// The desktop shell the entry builds on: the GTK one in the program, fakes in tests.
struct DesktopFactory {
  std::function<std::unique_ptr<desktop::Notifier>(std::string appId,
                                                   std::span<const unsigned char> icon)>
      makeNotifier;
  std::function<std::unique_ptr<desktop::App>(desktop::AppSettings settings)> createApp;
  // Ends the process after a failed run, waiting for nothing. Should it return (tests),
  // the entry stops the background task and returns the status.
  std::function<void(int status)> exitProcess = endProcessNow;
};

// The whole client: reads argv (program name first) and the value of KESTRAVANE_URL,
// answers -version and help, else builds the application, its window, tray and update
// monitor and runs it. Returns the exit status.
int runEntry(std::span<const std::string> argv, std::string_view envUrl, std::ostream& out,
             std::ostream& err, const DesktopFactory& desktop);

}  // namespace kv::client
