#define G_LOG_DOMAIN "kv-tray-tray-badge"
#include "desktop/gtk/tray/tray_badge.hpp"

#include <gdk/gdk.h>

#include <algorithm>
#include <memory>

#include "desktop/gtk/glib/glib_ptr.hpp"
#include "desktop/gtk/glib/pixbuf.hpp"

namespace kv::desktop::gtk {

namespace {

struct SurfaceFree {
  void operator()(cairo_surface_t* surface) const noexcept { cairo_surface_destroy(surface); }
};
struct CairoFree {
  void operator()(cairo_t* cairo) const noexcept { cairo_destroy(cairo); }
};

}  // namespace

std::vector<unsigned char> drawBadge(std::span<const unsigned char> png, const std::string& text) {
  if (text.empty()) return {png.begin(), png.end()};
  GObjectPtr<GdkPixbuf> image = pixbufFromPng(png);
  if (!image) return {};
  const int width = gdk_pixbuf_get_width(image.get());
  const int height = gdk_pixbuf_get_height(image.get());
  std::unique_ptr<cairo_surface_t, SurfaceFree> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  std::unique_ptr<cairo_t, CairoFree> cairo(cairo_create(surface.get()));
  gdk_cairo_set_source_pixbuf(cairo.get(), image.get(), 0, 0);
  cairo_paint(cairo.get());

  // Large enough to read at 22 px, the size most panels draw the icon at.
  const double side = std::min(width, height);
  const double badgeHeight = side * 0.56;
  cairo_select_font_face(cairo.get(), "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cairo.get(), badgeHeight * 0.78);
  cairo_text_extents_t extents;
  cairo_text_extents(cairo.get(), text.c_str(), &extents);
  const double badgeWidth =
      std::min<double>(width, std::max(badgeHeight, extents.x_advance + badgeHeight * 0.4));
  const double left = width - badgeWidth, radius = badgeHeight / 2;
  cairo_new_sub_path(cairo.get());
  cairo_arc(cairo.get(), left + radius, radius, radius, G_PI / 2, 3 * G_PI / 2);
  cairo_arc(cairo.get(), width - radius, radius, radius, 3 * G_PI / 2, G_PI / 2);
  cairo_close_path(cairo.get());
  cairo_set_source_rgb(cairo.get(), 0.86, 0.15, 0.15);
  cairo_fill_preserve(cairo.get());
  cairo_set_source_rgb(cairo.get(), 1, 1, 1);
  cairo_set_line_width(cairo.get(), side * 0.04);
  cairo_stroke(cairo.get());
  cairo_move_to(cairo.get(), left + (badgeWidth - extents.x_advance) / 2,
                radius - extents.y_bearing - extents.height / 2);
  cairo_show_text(cairo.get(), text.c_str());
  cairo_surface_flush(surface.get());

  GObjectPtr<GdkPixbuf> badged(gdk_pixbuf_get_from_surface(surface.get(), 0, 0, width, height));
  gchar* buffer = nullptr;
  gsize size = 0;
  if (!badged || !gdk_pixbuf_save_to_buffer(badged.get(), &buffer, &size, "png", nullptr, nullptr))
    return {};
  GCharPtr owned(buffer);
  const auto* bytes = reinterpret_cast<const unsigned char*>(buffer);
  return {bytes, bytes + size};
}

}  // namespace kv::desktop::gtk
