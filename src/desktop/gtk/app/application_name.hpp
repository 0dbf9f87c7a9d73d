#pragma once
#include <string>

namespace kv::desktop::gtk {

// The name people see for the application: the desktop's (g_get_application_name) and the
// one screen readers announce. GTK names its accessible root after the program name, which
// stays the application id (it is the window's class and Wayland app id the desktop entry
// is matched by), so the root is taught to answer with the application's name instead.
void nameTheApplication(const std::string& name);

}  // namespace kv::desktop::gtk
