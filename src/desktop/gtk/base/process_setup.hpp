#pragma once
#include <functional>
#include <string>
#include <vector>

namespace kv::desktop::gtk {

// The client's own warnings (a warning or worse in a "kv-" log domain: logCaught, a signal
// that cannot be connected) go to the client's log through WarningsToClient. GLib, GTK and
// WebKit log output and their print handlers are dropped, so standard error holds only the
// client's records, unless the user asks for them: G_MESSAGES_DEBUG set (GLib's own switch),
// or KESTRAVANE_DEBUG=1, which shows every domain's debug messages too.
void routeToolkitLogs();

// While one lives, each of the client's own warnings is one call of warn(message, reason),
// split at the first ": " of its text ("saving x failed: disk full"); without one they go to
// standard error as GLib writes them. Any thread; one at a time.
class WarningsToClient {
 public:
  using Warn = std::function<void(const std::string& message, const std::string& reason)>;
  explicit WarningsToClient(Warn warn);
  ~WarningsToClient();
  WarningsToClient(const WarningsToClient&) = delete;
  WarningsToClient& operator=(const WarningsToClient&) = delete;
};

// WebKit's renderer: the engine's own where a GPU draws, or shared-memory buffers painted by
// the processor.
enum class WebRenderer { engine, processor };

// Picks WebKit's renderer before WebKit starts (see the definition for why), for the process.
void chooseWebRenderer();
// What chooseWebRenderer picked (engine before it ran).
WebRenderer chosenWebRenderer();

// The environment as the user gave it ("NAME=value" each): the current one less what the
// client set for itself above, for the programs it starts on the user's behalf.
std::vector<std::string> userEnvironment();

}  // namespace kv::desktop::gtk
