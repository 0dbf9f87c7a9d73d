#pragma once
#include <gtk/gtk.h>

#include <string>

namespace kv::desktop::gtk {

// Shows window and brings it to the front. startupId, when not empty, is what the launcher
// gave the process that asked for the window (an X11 startup notification id or a Wayland
// activation token): handing it to the window before presenting lets the desktop's
// focus-stealing prevention through and ends the launcher's busy cursor.
void presentWindow(GtkWindow* window, const std::string& startupId);

}  // namespace kv::desktop::gtk
