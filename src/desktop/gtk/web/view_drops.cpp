#define G_LOG_DOMAIN "kv-web-view-drops"
#include "desktop/gtk/web/view_drops.hpp"

namespace kv::desktop::gtk {

void refuseDrops(WebKitWebView* view) {
  // Without a drop site GTK offers the drag to no handler of WebKit's, and the window
  // around the view takes none either, so the desktop shows the drop as refused.
  gtk_drag_dest_unset(GTK_WIDGET(view));
}

}  // namespace kv::desktop::gtk
