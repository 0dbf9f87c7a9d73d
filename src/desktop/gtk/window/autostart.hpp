#pragma once
#include <gtk/gtk.h>

#include "desktop/gtk/base/shell_context.hpp"

namespace kv::desktop::gtk {

// "$XDG_CONFIG_HOME/autostart/<appId>.desktop": the desktop starts what is there at login.
std::string autostartPath(const std::string& appId);

// The "Start at Login" check item. Checking it writes the autostart entry (the client with
// -hidden), unchecking removes it; the check always shows what the file says, read again
// each time the menu opens, so a change made in the desktop's own settings shows too.
GtkWidget* makeStartAtLoginItem(const ShellContext& shell, GtkWidget* menu);

}  // namespace kv::desktop::gtk
