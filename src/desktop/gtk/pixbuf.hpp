#pragma once
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <span>

#include "desktop/gtk/glib_ptr.hpp"

namespace kv::desktop::gtk {

// Decodes PNG bytes; null when they are no image.
GObjectPtr<GdkPixbuf> pixbufFromPng(std::span<const unsigned char> png);

}  // namespace kv::desktop::gtk
