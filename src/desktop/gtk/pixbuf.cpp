#include "desktop/gtk/pixbuf.hpp"

namespace kv::desktop::gtk {

GObjectPtr<GdkPixbuf> pixbufFromPng(std::span<const unsigned char> png) {
  if (png.empty()) return nullptr;
  GErrorHolder error;
  GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", error.out()));
  if (!loader) return nullptr;
  const bool written = gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), error.out());
  // Close in any case: an open loader complains when it is finalised.
  GErrorHolder closeError;
  const bool closed = gdk_pixbuf_loader_close(loader.get(), closeError.out());
  if (!written || !closed) return nullptr;
  return retain(gdk_pixbuf_loader_get_pixbuf(loader.get()));
}

}  // namespace kv::desktop::gtk
