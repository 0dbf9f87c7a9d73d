#pragma once
#include <gtk/gtk.h>

#include "desktop/gtk/glib/glib_ptr.hpp"

namespace kv::desktop::gtk {

// The menu bar leaves the screen while the window is full screen, whether F11 or a page's
// requestFullscreen() put it there, and comes back when full screen ends.
class FullScreenBar final {
 public:
  FullScreenBar(GtkWindow* window, GtkWidget* bar);
  FullScreenBar(const FullScreenBar&) = delete;
  FullScreenBar& operator=(const FullScreenBar&) = delete;
  FullScreenBar(FullScreenBar&&) = delete;
  FullScreenBar& operator=(FullScreenBar&&) = delete;
  ~FullScreenBar() = default;

 private:
  SignalConnection stateChanged_;
};

}  // namespace kv::desktop::gtk
