#define G_LOG_DOMAIN "kv-window-first-size"
#include "desktop/gtk/window/first_size.hpp"

#include <algorithm>

#include "rules/work_area_fit.hpp"

namespace kv::desktop::gtk {

namespace {

// What the decorations GTK draws itself (client-side, as on Wayland) add around the content:
// the title bar and the shadow, both outside the default size. Compositors that place windows
// by their whole surface (Weston) need room for the shadow too. 0 by 0 where the window
// manager draws the frame: fitting that is the window manager's job.
rules::Size clientDecorationSize(GtkWindow* window) {
  GtkWidget* widget = GTK_WIDGET(window);
  GtkWidget* content = gtk_bin_get_child(GTK_BIN(window));
  gtk_widget_realize(widget);  // decides on client-side decorations and makes the title bar
  if (!content || !gtk_style_context_has_class(gtk_widget_get_style_context(widget), "csd"))
    return {};
  int windowWidth = 0, windowHeight = 0, contentWidth = 0, contentHeight = 0;
  gtk_widget_get_preferred_width(widget, nullptr, &windowWidth);
  gtk_widget_get_preferred_height(widget, nullptr, &windowHeight);
  gtk_widget_get_preferred_width(content, nullptr, &contentWidth);
  gtk_widget_get_preferred_height(content, nullptr, &contentHeight);
  return {std::max(0, windowWidth - contentWidth), std::max(0, windowHeight - contentHeight)};
}

}  // namespace

// A window cannot know where it will open on Wayland, and on X11 the window manager decides:
// the monitor the desktop calls primary, else the first, is the best guess on both.
GdkMonitor* likelyMonitor(GdkDisplay* display) {
  if (GdkMonitor* primary = gdk_display_get_primary_monitor(display)) return primary;
  return gdk_display_get_n_monitors(display) > 0 ? gdk_display_get_monitor(display, 0) : nullptr;
}

void fitFirstSize(GtkWindow* window, int wantedWidth, int wantedHeight, int minWidth,
                  int minHeight) {
  GdkMonitor* monitor = likelyMonitor(gtk_widget_get_display(GTK_WIDGET(window)));
  if (!monitor) return;
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  const rules::Size decoration = clientDecorationSize(window);
  const rules::Size size = rules::fitToWorkArea(
      {wantedWidth, wantedHeight}, {area.width - decoration.width, area.height - decoration.height},
      {minWidth, minHeight});
  gtk_window_set_default_size(window, size.width, size.height);
}

}  // namespace kv::desktop::gtk
