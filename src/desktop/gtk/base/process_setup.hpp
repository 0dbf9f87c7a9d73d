#pragma once
#include <string>
#include <vector>

namespace kv::desktop::gtk {

// GLib, GTK and WebKit log output and their print handlers are dropped, so standard error
// holds only the client's own records, unless the user asks for them: G_MESSAGES_DEBUG set
// (GLib's own switch), or KESTRAVANE_DEBUG=1, which shows every domain's debug messages too.
void routeToolkitLogs();

// Picks WebKit's renderer before WebKit starts (see the definition for why).
void chooseWebRenderer();

// The environment as the user gave it ("NAME=value" each): the current one less what the
// client set for itself above, for the programs it starts on the user's behalf.
std::vector<std::string> userEnvironment();

}  // namespace kv::desktop::gtk
