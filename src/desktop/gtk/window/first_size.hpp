#pragma once
#include <gtk/gtk.h>

namespace kv::desktop::gtk {

// Sets the default size of a window that has never been shown: wanted where it fits the
// work area of the monitor it opens on, less the title bar and shadow that GTK draws itself on
// Wayland (outside the default size), never below minimum. UI thread only.
// The monitor a new window most likely opens on: the primary one, else the first; none when
// the display has no monitor.
GdkMonitor* likelyMonitor(GdkDisplay* display);

void fitFirstSize(GtkWindow* window, int wantedWidth, int wantedHeight, int minWidth,
                  int minHeight);

}  // namespace kv::desktop::gtk
