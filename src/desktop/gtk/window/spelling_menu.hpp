#pragma once
#include <gtk/gtk.h>

#include "desktop/gtk/web/spell_checking.hpp"

namespace kv::desktop::gtk {

// Edit > "Spelling Languages": a check item per dictionary on offer, on for those in use.
// The items are made the first time menu (the Edit menu) opens, so the dictionaries are not
// looked up at start-up. spelling outlives the menu.
GtkWidget* makeSpellingLanguagesItem(SpellChecking& spelling, GtkWidget* menu);

}  // namespace kv::desktop::gtk
