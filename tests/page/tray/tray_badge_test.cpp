// The tray badge drawn on a real icon.
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "desktop/gtk/glib/glib_ptr.hpp"
#include "desktop/gtk/glib/pixbuf.hpp"
#include "desktop/gtk/tray/tray_badge.hpp"
#include "main_loop.hpp"

namespace kv::desktop::gtk {
namespace {

// Draws on an icon of one known colour, so a changed pixel can be told from a kept one by its
// value.
TEST(TrayBadge, DrawsTheCountOnTheIconAndNothingElse) {
  // A plain 64 px dark green square, as PNG.
  GObjectPtr<GdkPixbuf> plain(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 64, 64));
  // The fill value is RGBA: red 0x1e, green 0x4d, blue 0x3b, fully opaque. The check of the lower
  // rows below expects these same three bytes.
  gdk_pixbuf_fill(plain.get(), 0x1e4d3bff);
  gchar* buffer = nullptr;
  gsize size = 0;
  ASSERT_TRUE(gdk_pixbuf_save_to_buffer(plain.get(), &buffer, &size, "png", nullptr, nullptr));
  // The span made next only views the buffer, so its owner has to live until the last use of png.
  GCharPtr owned(buffer);
  const std::span<const unsigned char> png(reinterpret_cast<const unsigned char*>(buffer), size);

  // An empty text gives back the input byte for byte, not a newly encoded image; input that is no
  // image gives an empty result.
  EXPECT_EQ(drawBadge(png, ""), std::vector<unsigned char>(png.begin(), png.end()));
  const unsigned char junk[] = {1, 2, 3};
  EXPECT_TRUE(drawBadge(junk, "3").empty());

  for (const char* text : {"3", "99+"}) {
    const auto badged = drawBadge(png, text);
    GObjectPtr<GdkPixbuf> image = pixbufFromPng(badged);
    ASSERT_TRUE(image) << text;
    EXPECT_EQ(gdk_pixbuf_get_width(image.get()), 64);
    // Rows may be padded, so the offset uses the row stride instead of width times channels.
    const auto pixel = [&](int x, int y) {
      const guchar* p = gdk_pixbuf_get_pixels(image.get()) +
                        y * gdk_pixbuf_get_rowstride(image.get()) +
                        x * gdk_pixbuf_get_n_channels(image.get());
      return std::vector<int>{p[0], p[1], p[2]};
    };
    int red = 0;  // in the upper right quarter, where the badge goes
    for (int y = 0; y < 32; ++y) {
      for (int x = 32; x < 64; ++x) {
        const auto p = pixel(x, y);
        red += p[0] > 180 && p[1] < 80 && p[2] < 80;
      }
    }
    // The quarter holds 32 x 32 = 1024 pixels. The icon's own red is 30, far below 180, so plain
    // pixels add nothing to the count.
    EXPECT_GT(red, 200) << text;
    for (int y = 40; y < 64; ++y) {  // the lower part of the icon stays as it was
      for (int x = 0; x < 64; ++x)
        ASSERT_EQ(pixel(x, y), (std::vector<int>{0x1e, 0x4d, 0x3b}))
            << text << " " << x << "," << y;
    }
  }
}


}  // namespace
}  // namespace kv::desktop::gtk

