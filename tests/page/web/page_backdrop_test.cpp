// What the view paints behind a document, read back from a real WebKitGTK snapshot.
#include "desktop/gtk/web/page_backdrop.hpp"

#include <cairo.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "main_loop.hpp"

namespace kv::desktop::gtk {
namespace {

using kv::test::spinUntil;
using Pixel = std::array<int, 3>;

// GdkRGBA channels run from 0 to 1, hence the division of each byte by 255.
constexpr GdkRGBA siteColour{0x11 / 255.0, 0x1b / 255.0, 0x21 / 255.0, 1};

// A view with the window's dark colour and a backdrop, in a window of its own.
struct BackdropView {
  // Members are initialised in the order they are declared: the view needs the content manager,
  // and the backdrop needs both. Keep that order when adding fields.
  GtkWidget* window = gtk_offscreen_window_new();
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitWebView* view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, nullptr));
  std::unique_ptr<PageBackdrop> backdrop =
      std::make_unique<PageBackdrop>(view, content, siteColour);
  int reports = 0;

  BackdropView() {
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_window_set_default_size(GTK_WINDOW(window), 200, 150);
    gtk_widget_show_all(window);
    // After the backdrop's own handler: a counted report has been acted on.
    g_signal_connect(content, "script-message-received::kvBackdrop",
                     G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult*,
                                    gpointer count) { ++*static_cast<int*>(count); }),
                     &reports);
  }
  ~BackdropView() {
    // The backdrop goes first, while the view and the content manager it was built with still
    // exist. The window then takes the view with it, and the reference from
    // webkit_user_content_manager_new is dropped last.
    backdrop.reset();
    gtk_widget_destroy(window);
    g_object_unref(content);
  }

  // Loads html and waits for both reports: the markup read, the page loaded.
  bool show(const char* html) {
    // Starts from zero for each document, so reports counted for an earlier one cannot satisfy the
    // wait.
    reports = 0;
    webkit_web_view_load_html(view, html, "http://127.0.0.1:1/");
    return spinUntil([&] { return reports >= 2; });
  }

  // Reads one pixel near the top left of the visible area, running the main loop until the
  // asynchronous snapshot is in. Gives nullopt when there is no snapshot or its pixels cannot be
  // read.
  std::optional<Pixel> corner() {
    cairo_surface_t* shot = nullptr;
    bool done = false;
    struct Wait {
      cairo_surface_t** shot;
      bool* done;
    } wait{&shot, &done};
    webkit_web_view_get_snapshot(
        view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
          auto* wait = static_cast<Wait*>(data);
          *wait->shot =
              webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
          *wait->done = true;
        },
        &wait);
    spinUntil([&] { return done; });
    if (!shot) return std::nullopt;
    // Cairo requires a flush before the pixel memory is read directly.
    cairo_surface_flush(shot);
    const unsigned char* data = cairo_image_surface_get_data(shot);
    std::optional<Pixel> pixel;
    if (data) {
      // Four rows down and four pixels of 4 bytes along. The pixel is read as one 32-bit word with
      // alpha on top, so the shifts do not depend on byte order.
      const auto argb = *reinterpret_cast<const std::uint32_t*>(
          data + 4 * cairo_image_surface_get_stride(shot) + 4 * 4);
      pixel = Pixel{int((argb >> 16) & 0xff), int((argb >> 8) & 0xff), int(argb & 0xff)};
    }
    cairo_surface_destroy(shot);
    return pixel;
  }
};

// Allows a difference of up to 3 in each channel, so rounding in blending does not fail a test.
bool near(const Pixel& a, const Pixel& b) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(a[i] - b[i]) > 3) return false;
  return true;
}

TEST(PageBackdrop, DrawsAPageWithoutABackgroundOnWhiteAndKeepsTheDarkBehindTheRest) {
  struct Case {
    const char* what;
    const char* html;
    Pixel corner;
  };
  // For the translucent case, half of 255 plus half of the window's 0x11 (17) is 136, or 0x88;
  // 0x1b and 0x21 give 0x8d and 0x90 likewise. Over white all three would be 255.
  const Case cases[] = {
      {"no background of its own", "<p>Sign in</p>", {255, 255, 255}},
      {"a body colour of its own",
       "<style>body{background:#345678}</style><p>x</p>",
       {0x34, 0x56, 0x78}},
      // Half white over the window's colour, not over white.
      {"translucent on purpose",
       "<style>html{background:rgba(255,255,255,.5)}</style>",
       {0x88, 0x8d, 0x90}},
      {"no background after one that had it", "<p>Help</p>", {255, 255, 255}},
  };
  // One view shows all the cases in turn, so the last one also proves that an earlier document's
  // background does not linger.
  BackdropView page;
  for (const auto& c : cases) {
    ASSERT_TRUE(page.show(c.html)) << c.what;
    // Kept outside the wait, so that after a timeout the failure message can show the last colour
    // read.
    std::optional<Pixel> seen;
    // The snapshot catches up with the last paint.
    spinUntil([&] { return (seen = page.corner()) && near(*seen, c.corner); },
              std::chrono::seconds(10));
    ASSERT_TRUE(seen) << c.what;
    EXPECT_TRUE(near(*seen, c.corner))
        << c.what << ": " << (*seen)[0] << "," << (*seen)[1] << "," << (*seen)[2];
  }
}

}  // namespace
}  // namespace kv::desktop::gtk
