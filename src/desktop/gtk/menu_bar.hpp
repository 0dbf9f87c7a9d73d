#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>

#include "desktop/gtk/shell_context.hpp"

namespace kv::desktop::gtk {

// What the standard menu bar of a window acts on.
struct MenuBarTarget {
  GtkWindow* window;
  WebKitWebView* view;
  ShellContext* shell;
  std::function<void()> learnMore;
};

// The standard menu bar: the application menu (About, Quit), File, Edit, View, Window and
// Help, with Ctrl in place of Cmd and F11 for full screen. Its shortcuts go into accelerators.
GtkWidget* buildMenuBar(const MenuBarTarget& target, GtkAccelGroup* accelerators);

}  // namespace kv::desktop::gtk
