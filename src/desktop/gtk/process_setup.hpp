#pragma once

namespace kv::desktop::gtk {

// Drops GLib, GTK and WebKit log output and their print handlers, so standard error holds
// only the client's own records.
void silenceToolkitLogs();

// Picks WebKit's renderer before WebKit starts (see the definition for why).
void chooseWebRenderer();

}  // namespace kv::desktop::gtk
