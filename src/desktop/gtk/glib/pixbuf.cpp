#include "desktop/gtk/glib/pixbuf.hpp"

#include <algorithm>

namespace kv::desktop::gtk {

namespace {

// Scaling while decoding keeps the full-size image from ever being held in memory.
void fitInside(GdkPixbufLoader* loader, int width, int height, gpointer maxSide) noexcept {
  const int side = GPOINTER_TO_INT(maxSide);
  if (width <= side && height <= side) return;
  const double scale = static_cast<double>(side) / std::max(width, height);
  gdk_pixbuf_loader_set_size(loader, std::max(1, static_cast<int>(width * scale)),
                             std::max(1, static_cast<int>(height * scale)));
}

}  // namespace

GObjectPtr<GdkPixbuf> pixbufFromPng(std::span<const unsigned char> png, int maxSide) {
  if (png.empty()) return nullptr;
  GErrorHolder error;
  GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", error.out()));
  if (!loader) return nullptr;
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(fitInside),
                   GINT_TO_POINTER(maxSide));
  const bool written = gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), error.out());
  // Close in any case: an open loader complains when it is finalised.
  GErrorHolder closeError;
  const bool closed = gdk_pixbuf_loader_close(loader.get(), closeError.out());
  if (!written || !closed) return nullptr;
  return retain(gdk_pixbuf_loader_get_pixbuf(loader.get()));
}

}  // namespace kv::desktop::gtk
