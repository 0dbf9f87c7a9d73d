#define G_LOG_DOMAIN "kv-window-activation"
#include "desktop/gtk/window/activation.hpp"

#include <cstdlib>

#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

namespace kv::desktop::gtk {

void adoptLaunchActivationToken() {
  // Launchers that set both set the same text; the Wayland name is the newer one.
  const char* token = std::getenv("XDG_ACTIVATION_TOKEN");
  if (token && *token) setenv("DESKTOP_STARTUP_ID", token, 1);
  unsetenv("XDG_ACTIVATION_TOKEN");
}

void presentWithActivation(GtkWindow* window, const std::string& token) {
  if (!token.empty()) {
#ifdef GDK_WINDOWING_WAYLAND
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    if (GDK_IS_WAYLAND_DISPLAY(display)) {
      // Spent by the next focus request, which xdg_activation_v1.activate carries where the
      // compositor offers it.
      gdk_wayland_display_set_startup_notification_id(display, token.c_str());
    } else
#endif
    {
      // On X11 GTK puts the id on the window and takes the user time from its "_TIME" part.
      gtk_window_set_startup_id(window, token.c_str());
    }
  }
  gtk_window_present(window);
}

}  // namespace kv::desktop::gtk
