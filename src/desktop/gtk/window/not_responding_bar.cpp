#define G_LOG_DOMAIN "kv-window-not-responding-bar"
#include "desktop/gtk/window/not_responding_bar.hpp"

#include <functional>
#include <utility>

#include "desktop/gtk/glib/signal.hpp"
#include "text/translate.hpp"

namespace kv::desktop::gtk {

namespace {

// name: the choice in the debug line, in English whatever the label's language.
GtkWidget* button(const char* label, const char* name, std::function<void()>* action) {
  GtkWidget* widget = gtk_button_new_with_mnemonic(label);
  connect(widget, "clicked", [action, name](GtkWidget*) {
    g_debug("not responding bar: %s chosen", name);
    if (*action) (*action)();
  }).release();
  return widget;
}

}  // namespace

// Wait answers to Alt+A: Alt+W opens the Window menu. A plain box with the warning style, not a
// GtkInfoBar: a hidden info bar still took the window's first focus from the page.
NotRespondingBar::NotRespondingBar(Actions actions) : actions_(std::move(actions)) {
  bar_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  g_object_ref_sink(bar_);
  gtk_widget_set_name(bar_, "kv-not-responding");
  gtk_style_context_add_class(gtk_widget_get_style_context(bar_), "warning");
  gtk_container_set_border_width(GTK_CONTAINER(bar_), 6);
  GtkWidget* label = gtk_label_new(kv::text::tr("The page is not responding"));
  gtk_box_pack_start(GTK_BOX(bar_), label, FALSE, FALSE, 6);
  gtk_box_pack_end(GTK_BOX(bar_), button(kv::text::tr("_Reload"), "Reload", &actions_.reload),
                   FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(bar_), button(kv::text::tr("W_ait"), "Wait", &actions_.wait), FALSE,
                   FALSE, 0);
  gtk_widget_show_all(bar_);
  gtk_widget_set_no_show_all(bar_, TRUE);  // a show_all of the window leaves it hidden
  gtk_widget_hide(bar_);
}

NotRespondingBar::~NotRespondingBar() {
  gtk_widget_destroy(bar_);
  g_object_unref(bar_);
}

void NotRespondingBar::setShown(bool shown) {
  if (shown == gtk_widget_get_visible(bar_)) return;
  g_debug("not responding bar %s", shown ? "shown" : "hidden");
  gtk_widget_set_visible(bar_, shown);
}

}  // namespace kv::desktop::gtk
