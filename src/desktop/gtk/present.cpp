#include "desktop/gtk/present.hpp"

namespace kv::desktop::gtk {

void presentWindow(GtkWindow* window, const std::string& startupId) {
  if (!startupId.empty()) gtk_window_set_startup_id(window, startupId.c_str());
  gtk_widget_show(GTK_WIDGET(window));
  gtk_window_present(window);
}

}  // namespace kv::desktop::gtk
