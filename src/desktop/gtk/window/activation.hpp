#pragma once
#include <gtk/gtk.h>

#include <string>

namespace kv::desktop::gtk {

// Focus-stealing prevention lets a window come to the front only with the desktop's consent:
// an activation token (Wayland, xdg-activation) or a startup id (X11) handed over with the
// request that asks for the window (a launch, a second start, a notification click). The two
// are the same kind of text and travel the same way.

// Before GTK starts: GTK 3 knows the launch's token only as DESKTOP_STARTUP_ID, which it reads
// and clears itself; the Wayland name is moved there, so neither reaches a program the client
// starts (the browser would otherwise use up a token meant for this window).
void adoptLaunchActivationToken();

// Brings window to the front, with token when the request carried one. UI thread only.
void presentWithActivation(GtkWindow* window, const std::string& token);

}  // namespace kv::desktop::gtk
