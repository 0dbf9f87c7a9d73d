#define G_LOG_DOMAIN "kv-glib-pixbuf"
#include "desktop/gtk/glib/pixbuf.hpp"

#include <algorithm>

#include "desktop/gtk/glib/signal.hpp"

namespace kv::desktop::gtk {

GObjectPtr<GdkPixbuf> pixbufFromPng(std::span<const unsigned char> png, int maxSide) {
  if (png.empty()) return nullptr;
  GErrorHolder error;
  GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", error.out()));
  if (!loader) return nullptr;
  // Scaling while decoding keeps the full-size image from ever being held in memory.
  const SignalConnection fit = connect(
      loader.get(), "size-prepared", [maxSide](GdkPixbufLoader* loader, int width, int height) {
        if (width <= maxSide && height <= maxSide) return;
        const double scale = static_cast<double>(maxSide) / std::max(width, height);
        gdk_pixbuf_loader_set_size(loader, std::max(1, static_cast<int>(width * scale)),
                                   std::max(1, static_cast<int>(height * scale)));
      });
  const bool written = gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), error.out());
  // Close in any case: an open loader complains when it is finalised.
  GErrorHolder closeError;
  const bool closed = gdk_pixbuf_loader_close(loader.get(), closeError.out());
  if (!written || !closed) return nullptr;
  return retain(gdk_pixbuf_loader_get_pixbuf(loader.get()));
}

}  // namespace kv::desktop::gtk
