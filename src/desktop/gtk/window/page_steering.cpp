// Moves a web view through its history and scales its page, through free functions and through the
// pointer. PointerSteering turns the view's button and scroll signals into calls to those same
// functions, and a handler that returns true ends the event there. No zoom level is stored here: a
// step reads it from the view and writes it back within bounds.
#define G_LOG_DOMAIN "kv-window-page-steering"
#include "desktop/gtk/window/page_steering.hpp"

#include <algorithm>

#include "desktop/gtk/glib/signal.hpp"
#include "rules/window_state.hpp"

namespace kv::desktop::gtk {

namespace {

// A factor, not an amount: two steps in from 1.0 give 1.1 and 1.21, and a step out divides back to
// 1.1.
constexpr double zoomStep = 1.1;
// What the mouse's side buttons are numbered on X11 and Wayland alike.
constexpr guint backButton = 8, forwardButton = 9;

void setZoom(WebKitWebView* view, double level) {
  webkit_web_view_set_zoom_level(view, std::clamp(level, kv::rules::minZoom, kv::rules::maxZoom));
}

}  // namespace

void goBack(WebKitWebView* view) {
  const bool can = webkit_web_view_can_go_back(view);
  g_debug("back: %s", can ? "one step" : "nothing before this page");
  if (can) webkit_web_view_go_back(view);
}

void goForward(WebKitWebView* view) {
  const bool can = webkit_web_view_can_go_forward(view);
  g_debug("forward: %s", can ? "one step" : "nothing after this page");
  if (can) webkit_web_view_go_forward(view);
}

void zoomIn(WebKitWebView* view) { setZoom(view, webkit_web_view_get_zoom_level(view) * zoomStep); }

void zoomOut(WebKitWebView* view) {
  setZoom(view, webkit_web_view_get_zoom_level(view) / zoomStep);
}

void zoomToActualSize(WebKitWebView* view) { setZoom(view, 1.0); }

PointerSteering::PointerSteering(WebKitWebView* view)
    : button_(connect(view, "button-press-event",
                      [](WebKitWebView* view, GdkEvent* event) {
                        return gboolean(onButton(view, event->button));
                      })),
      scroll_(connect(view, "scroll-event", [](WebKitWebView* view, GdkEvent* event) {
        return gboolean(onScroll(view, event->scroll));
      })) {}

bool PointerSteering::onButton(WebKitWebView* view, const GdkEventButton& event) {
  // GTK reports a double click as an extra event of another type after the plain presses; counting
  // it too would take one step too many.
  if (event.type != GDK_BUTTON_PRESS) return false;
  if (event.button == backButton) {
    goBack(view);
    return true;
  }
  if (event.button == forwardButton) {
    goForward(view);
    return true;
  }
  return false;
}

bool PointerSteering::onScroll(WebKitWebView* view, const GdkEventScroll& event) {
  // The mask drops Caps Lock and Num Lock, so zooming works with them on, while Ctrl+Shift does
  // not match.
  const auto modifiers = event.state & gtk_accelerator_get_default_mod_mask();
  if (modifiers != GDK_CONTROL_MASK) return false;
  double dy = 0;
  if (event.direction == GDK_SCROLL_UP) dy = -1;
  if (event.direction == GDK_SCROLL_DOWN) dy = 1;
  // A smooth event counts by its sign alone: -0.2 and -3 both zoom in one step, and 0 changes
  // nothing.
  if (event.direction == GDK_SCROLL_SMOOTH) dy = event.delta_y;
  if (dy < 0) zoomIn(view);
  if (dy > 0) zoomOut(view);
  g_debug("wheel with Ctrl: zoom %s", dy < 0 ? "in" : dy > 0 ? "out" : "unchanged");
  return true;  // a Ctrl+wheel never scrolls the page
}

}  // namespace kv::desktop::gtk
