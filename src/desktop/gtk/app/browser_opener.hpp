#pragma once
#include <string>

#include "desktop/error.hpp"

namespace kv::desktop::gtk {

// Starts xdg-open with url as its only argument (no shell, so nothing in the URL is ever
// read as a command) and returns without waiting; the child is reaped by the main loop.
Error openWithXdgOpen(const std::string& url);

}  // namespace kv::desktop::gtk
