#define G_LOG_DOMAIN "kv-window-not-responding-bar"
#include "desktop/gtk/window/not_responding_bar.hpp"

#include <utility>

#include "desktop/gtk/glib/signal.hpp"

namespace kv::desktop::gtk {

namespace {

enum Response { waitResponse = 1, reloadResponse = 2 };

}  // namespace

NotRespondingBar::NotRespondingBar(Actions actions) : actions_(std::move(actions)) {
  bar_ = gtk_info_bar_new_with_buttons("_Wait", waitResponse, "_Reload", reloadResponse, nullptr);
  g_object_ref_sink(bar_);
  gtk_widget_set_name(bar_, "kv-not-responding");
  gtk_info_bar_set_message_type(GTK_INFO_BAR(bar_), GTK_MESSAGE_WARNING);
  GtkWidget* label = gtk_label_new("The page is not responding");
  gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(bar_))), label);
  gtk_widget_show_all(bar_);
  gtk_widget_set_no_show_all(bar_, TRUE);  // a show_all of the window leaves it hidden
  gtk_widget_hide(bar_);
  signals_.push_back(connect(bar_, "response", [this](GtkWidget*, gint response) {
    g_debug("not responding bar: %s chosen", response == reloadResponse ? "Reload" : "Wait");
    if (response == reloadResponse) {
      if (actions_.reload) actions_.reload();
    } else if (response == waitResponse) {
      if (actions_.wait) actions_.wait();
    }
  }));
}

NotRespondingBar::~NotRespondingBar() {
  signals_.clear();
  gtk_widget_destroy(bar_);
  g_object_unref(bar_);
}

void NotRespondingBar::setShown(bool shown) {
  if (shown == gtk_widget_get_visible(bar_)) return;
  g_debug("not responding bar %s", shown ? "shown" : "hidden");
  gtk_widget_set_visible(bar_, shown);
}

}  // namespace kv::desktop::gtk
