#pragma once
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <span>

#include "desktop/gtk/glib/glib_ptr.hpp"

namespace kv::desktop::gtk {

// Window managers show icons at 256 px at most; a larger one only costs memory in this
// process and in the X server, which keeps a copy of every window's icon.
inline constexpr int largestIconSide = 256;

// Decodes PNG bytes, scaled down to fit maxSide when larger; null when they are no image.
GObjectPtr<GdkPixbuf> pixbufFromPng(std::span<const unsigned char> png,
                                    int maxSide = largestIconSide);

}  // namespace kv::desktop::gtk
