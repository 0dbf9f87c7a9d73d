// Builds a menu item whose submenu lists the spelling languages as check items.
// makeSpellingLanguagesItem leaves the submenu empty and waits for the parent menu's show signal,
// on which fill makes the items. After that each toggle goes straight to the SpellChecking object.
#define G_LOG_DOMAIN "kv-window-spelling-menu"
#include "desktop/gtk/window/spelling_menu.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "desktop/gtk/glib/signal.hpp"
#include "rules/spelling_languages.hpp"
#include "text/translate.hpp"

namespace kv::desktop::gtk {
namespace {

void fill(SpellChecking& spelling, GtkWidget* submenu) {
  const std::vector<std::string> offered = spelling.offered();
  if (offered.empty()) {
    GtkWidget* none = gtk_menu_item_new_with_label(kv::text::tr("No Dictionaries Installed"));
    // A greyed entry keeps the submenu from opening empty; the loop below then has nothing to add.
    gtk_widget_set_sensitive(none, FALSE);
    gtk_menu_shell_append(GTK_MENU_SHELL(submenu), none);
  }
  const std::vector<std::string>& chosen = spelling.chosen();
  for (const std::string& tag : offered) {
    GtkWidget* item =
        gtk_check_menu_item_new_with_label(kv::rules::spellingLanguageLabel(tag).c_str());
    // Set before the handler is connected: activating an item emits toggled, which would call
    // choose for a language already in use.
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item),
                                   std::find(chosen.begin(), chosen.end(), tag) != chosen.end());
    // The tag is captured by copy, because offered is gone once fill returns.
    connect(GTK_CHECK_MENU_ITEM(item), "toggled", [&spelling, tag](GtkCheckMenuItem* check) {
      spelling.choose(tag, gtk_check_menu_item_get_active(check));
    }).release();
    gtk_menu_shell_append(GTK_MENU_SHELL(submenu), item);
  }
  gtk_widget_show_all(submenu);
}

}  // namespace

GtkWidget* makeSpellingLanguagesItem(SpellChecking& spelling, GtkWidget* menu) {
  GtkWidget* item = gtk_menu_item_new_with_label(kv::text::tr("Spelling Languages"));
  GtkWidget* submenu = gtk_menu_new();
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), submenu);
  // Filled once, at the first opening; the items then follow the user's own toggles.
  auto filled = std::make_shared<bool>(false);
  connect(menu, "show", [&spelling, submenu, filled](GtkWidget*) {
    // exchange returns the old value: false at the first show, which fills the submenu, and true
    // at later ones, which return here.
    if (std::exchange(*filled, true)) return;
    fill(spelling, submenu);
  }).release();
  return item;
}

}  // namespace kv::desktop::gtk
