#pragma once
#include <glib.h>

namespace kv::desktop::gtk {

// Inside a catch block: writes what was caught (its what() for a std::exception) as one
// warning in the caller's log domain, so a failure that must not unwind into GTK still shows.
//   catch (...) { logCaught(G_LOG_DOMAIN, "saving the window state"); }
void logCaught(const char* domain, const char* doing) noexcept;

}  // namespace kv::desktop::gtk
