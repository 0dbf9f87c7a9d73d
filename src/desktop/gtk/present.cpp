#include "desktop/gtk/present.hpp"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

namespace kv::desktop::gtk {

void presentWindow(GtkWindow* window, const std::string& startupId) {
  if (!startupId.empty()) {
    // On the display, as a launched application's own id would be: X11 takes the launch's
    // time from it for the focus request, Wayland hands the token to the compositor with it.
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_DISPLAY(display))
      gdk_x11_display_set_startup_notification_id(display, startupId.c_str());
#endif
#ifdef GDK_WINDOWING_WAYLAND
    if (GDK_IS_WAYLAND_DISPLAY(display))
      gdk_wayland_display_set_startup_notification_id(display, startupId.c_str());
#endif
    // On the window: showing it tells the launcher that the start is complete.
    gtk_window_set_startup_id(window, startupId.c_str());
  }
  gtk_widget_show(GTK_WIDGET(window));
  gtk_window_present(window);
}

}  // namespace kv::desktop::gtk
