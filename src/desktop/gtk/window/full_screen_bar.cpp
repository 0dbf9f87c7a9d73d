// Hides a widget while its window is full screen by listening to the window's state events, so it
// need not know who asked for the change.
#define G_LOG_DOMAIN "kv-window-full-screen-bar"
#include "desktop/gtk/window/full_screen_bar.hpp"

#include "desktop/gtk/glib/signal.hpp"

namespace kv::desktop::gtk {

FullScreenBar::FullScreenBar(GtkWindow* window, GtkWidget* bar)
    : stateChanged_(connect(window, "window-state-event", [bar](GtkWindow*, GdkEvent* event) {
        const auto& state = event->window_state;
        // Other changes, such as maximizing or focus, arrive by the same signal and must leave the
        // bar as it is.
        if (!(state.changed_mask & GDK_WINDOW_STATE_FULLSCREEN)) return gboolean(FALSE);
        const bool fullScreen = state.new_window_state & GDK_WINDOW_STATE_FULLSCREEN;
        g_debug("menu bar %s: full screen %s", fullScreen ? "hidden" : "shown",
                fullScreen ? "began" : "ended");
        gtk_widget_set_visible(bar, !fullScreen);
        return gboolean(FALSE);  // the window's own handling goes on
      })) {}

}  // namespace kv::desktop::gtk
