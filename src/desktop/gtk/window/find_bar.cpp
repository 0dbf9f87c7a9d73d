// Runs WebKit's find controller from a small bar with an entry, arrows, a status label and a close
// button. An edit of the entry leads to search(), which asks for both a highlight and a count; the
// answers come back later as signals of the controller and end up in the status label. Whether the
// bar is open is stored only in the widget's own visibility, which those late answers check before
// they write.
#define G_LOG_DOMAIN "kv-window-find-bar"
#include "desktop/gtk/window/find_bar.hpp"

#include <climits>
#include <functional>

#include "desktop/gtk/glib/signal.hpp"
#include "text/translate.hpp"

namespace kv::desktop::gtk {

namespace {

constexpr guint32 findOptions =
    WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;
// WebKit highlights at most this many; the count says "1000+" past it.
constexpr guint maxMatches = 1000;

GtkWidget* iconButton(const char* icon, const char* tooltip, std::function<void()> action) {
  GtkWidget* button = gtk_button_new_from_icon_name(icon, GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_tooltip_text(button, tooltip);
  gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
  gtk_widget_set_can_focus(button, FALSE);  // typing stays in the entry
  // release() leaves the handler connected for the button's lifetime, so an action that captures
  // the bar relies on the bar destroying its buttons.
  connect(button, "clicked", [action = std::move(action)](GtkWidget*) { action(); }).release();
  return button;
}

}  // namespace

FindBar::FindBar(WebKitWebView* view) : finder_(webkit_web_view_get_find_controller(view)) {
  bar_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  // Turns the floating reference into one the bar owns, so bar_ stays valid whether or not a
  // parent holds it; the destructor gives it back.
  g_object_ref_sink(bar_);
  gtk_widget_set_margin_start(bar_, 6);
  gtk_widget_set_margin_end(bar_, 6);
  gtk_widget_set_margin_top(bar_, 3);
  gtk_widget_set_margin_bottom(bar_, 3);
  entry_ = gtk_search_entry_new();
  gtk_entry_set_placeholder_text(GTK_ENTRY(entry_), kv::text::tr("Find in page"));
  gtk_entry_set_width_chars(GTK_ENTRY(entry_), 28);
  status_ = gtk_label_new("");
  gtk_widget_set_opacity(status_, 0.75);
  gtk_box_pack_start(GTK_BOX(bar_), entry_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(bar_),
                     iconButton("go-up-symbolic", kv::text::tr("Previous match (Shift+Enter)"),
                                [this] { previous(); }),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(
      GTK_BOX(bar_),
      iconButton("go-down-symbolic", kv::text::tr("Next match (Enter)"), [this] { next(); }), FALSE,
      FALSE, 0);
  gtk_box_pack_start(GTK_BOX(bar_), status_, FALSE, FALSE, 0);
  gtk_box_pack_end(
      GTK_BOX(bar_),
      iconButton("window-close-symbolic", kv::text::tr("Close (Escape)"), [this] { close(); }),
      FALSE, FALSE, 0);
  // Shows the children first: once no-show-all is set, show_all skips the bar, and open() shows
  // only the bar itself.
  gtk_widget_show_all(bar_);
  gtk_widget_set_no_show_all(bar_, TRUE);  // a show_all of the window leaves it closed
  gtk_widget_hide(bar_);

  // "changed", not the entry's delayed "search-changed": each key searches at once.
  signals_.push_back(connect(entry_, "changed", [this](GtkWidget*) { search(); }));
  signals_.push_back(connect(entry_, "activate", [this](GtkWidget*) { next(); }));
  signals_.push_back(connect(entry_, "key-press-event", [this](GtkWidget*, GdkEventKey* event) {
    return gboolean(onKeyPress(event));
  }));
  signals_.push_back(connect(finder_, "counted-matches",
                             [this](WebKitFindController*, guint count) { showCount(count); }));
  signals_.push_back(connect(finder_, "failed-to-find-text", [this](WebKitFindController*) {
    if (isOpen() && !text().empty()) gtk_label_set_text(GTK_LABEL(status_), "no match");
  }));
}

FindBar::~FindBar() {
  // The handlers capture this and the controller belongs to the view, so they are cut before the
  // widgets go and cannot run on a half-destroyed bar.
  signals_.clear();
  gtk_widget_destroy(bar_);
  g_object_unref(bar_);
}

void FindBar::open() {
  gtk_widget_show(bar_);
  gtk_widget_grab_focus(entry_);  // selects the text, so typing replaces it
  search();
}

void FindBar::close() {
  if (!isOpen()) return;
  // Once hidden, the bar ignores a count still on its way, so the label cleared below stays empty.
  gtk_widget_hide(bar_);
  webkit_find_controller_search_finish(finder_);
  gtk_label_set_text(GTK_LABEL(status_), "");
  gtk_widget_grab_focus(GTK_WIDGET(webkit_find_controller_get_web_view(finder_)));
}

void FindBar::next() {
  // On a closed bar the first press opens it and searches for the text kept from last time; the
  // next press moves on.
  if (!isOpen()) return open();
  if (!text().empty()) webkit_find_controller_search_next(finder_);
}

void FindBar::previous() {
  if (!isOpen()) return open();
  if (!text().empty()) webkit_find_controller_search_previous(finder_);
}

bool FindBar::isOpen() const { return gtk_widget_get_visible(bar_); }

std::string FindBar::text() const { return gtk_entry_get_text(GTK_ENTRY(entry_)); }

void FindBar::setText(const std::string& text) {
  gtk_entry_set_text(GTK_ENTRY(entry_), text.c_str());
}

std::string FindBar::status() const { return gtk_label_get_text(GTK_LABEL(status_)); }

void FindBar::search() {
  const std::string wanted = text();
  if (wanted.empty()) {
    // An emptied entry would otherwise leave the last text's matches highlighted.
    webkit_find_controller_search_finish(finder_);
    gtk_label_set_text(GTK_LABEL(status_), "");
    return;
  }
  webkit_find_controller_search(finder_, wanted.c_str(), findOptions, maxMatches);
  webkit_find_controller_count_matches(finder_, wanted.c_str(), findOptions, maxMatches);
}

bool FindBar::onKeyPress(const GdkEventKey* event) {
  // The mask drops Caps Lock and Num Lock, which would otherwise make the exact comparisons below
  // fail.
  const auto modifiers = event->state & gtk_accelerator_get_default_mod_mask();
  const bool enter = event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter;
  if (enter && modifiers == GDK_SHIFT_MASK) {
    previous();
    return true;
  }
  if (event->keyval == GDK_KEY_Escape && modifiers == 0) {
    close();
    return true;
  }
  // Plain Enter passes on to the entry, whose "activate" calls next().
  return false;
}

void FindBar::showCount(guint count) {
  if (!isOpen() || text().empty()) return;
  // 999 reads "999 matches"; 1000 and anything above it reads "1000+ matches".
  std::string status = count == 0            ? "no match"
                       : count == 1          ? "1 match"
                       : count >= maxMatches ? std::to_string(maxMatches) + "+ matches"
                                             : std::to_string(count) + " matches";
  gtk_label_set_text(GTK_LABEL(status_), status.c_str());
}

}  // namespace kv::desktop::gtk
