#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>

#include "desktop/gtk/base/shell_context.hpp"
#include "desktop/gtk/web/spell_checking.hpp"
#include "desktop/gtk/window/find_bar.hpp"

namespace kv::desktop::gtk {

// What the standard menu bar of a window acts on.
struct MenuBarTarget {
  GtkWindow* window;
  WebKitWebView* view;
  ShellContext* shell;
  std::function<void()> learnMore;
  FindBar* findBar = nullptr;         // Edit > Find…; none: no find entries
  std::function<void()> loadSite;     // the site's start page, after signing out
  SpellChecking* spelling = nullptr;  // Edit > Spelling Languages; none: no such submenu
  std::function<void()> openLiveTv;   // View > Live TV in a Small Window; none: no entry
};

// The standard menu bar: the application menu (About, Do Not Disturb, Print…, Start at Login,
// Sign Out and Clear Data…, Quit), File, Edit (with Find… and Spelling Languages), View,
// Window and Help, with Ctrl in place of Cmd and F11 for full screen. Its shortcuts go into
// accelerators.
GtkWidget* buildMenuBar(const MenuBarTarget& target, GtkAccelGroup* accelerators);

}  // namespace kv::desktop::gtk
