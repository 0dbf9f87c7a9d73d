#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "desktop/gtk/glib/glib_ptr.hpp"

namespace kv::desktop::gtk {

// Steps through the view's history; nothing where there is no step to take.
void goBack(WebKitWebView* view);
void goForward(WebKitWebView* view);

// The page's zoom in steps of 10 %, kept within what stays readable and responsive.
void zoomIn(WebKitWebView* view);
void zoomOut(WebKitWebView* view);
void zoomToActualSize(WebKitWebView* view);

// The pointer steers the view as in a browser: the mouse's side buttons (8 and 9) go back and
// forward, the wheel with Ctrl held zooms.
class PointerSteering final {
 public:
  explicit PointerSteering(WebKitWebView* view);
  PointerSteering(const PointerSteering&) = delete;
  PointerSteering& operator=(const PointerSteering&) = delete;
  PointerSteering(PointerSteering&&) = delete;
  PointerSteering& operator=(PointerSteering&&) = delete;
  ~PointerSteering() = default;

 private:
  static bool onButton(WebKitWebView* view, const GdkEventButton& event);
  static bool onScroll(WebKitWebView* view, const GdkEventScroll& event);

  SignalConnection button_;
  SignalConnection scroll_;
};

}  // namespace kv::desktop::gtk
