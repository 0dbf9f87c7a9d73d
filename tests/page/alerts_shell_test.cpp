// The shell's find bar, printing, tray badge and Do Not Disturb file, on real GTK and
// WebKitGTK.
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

#include "desktop/gtk/do_not_disturb.hpp"
#include "desktop/gtk/find_bar.hpp"
#include "desktop/gtk/glib_ptr.hpp"
#include "desktop/gtk/pixbuf.hpp"
#include "desktop/gtk/print.hpp"
#include "desktop/gtk/tray_badge.hpp"
#include "main_loop.hpp"

namespace kv::desktop::gtk {
namespace {

using kv::test::spinUntil;

// A web view with a find bar above it, in a window of its own, showing html.
struct PageInWindow {
  // An offscreen window lays out and draws its contents without showing them on the display.
  GtkWidget* window = gtk_offscreen_window_new();
  WebKitWebView* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  // Optional so that it can be built once the view exists and ended before the widgets are
  // destroyed.
  std::optional<FindBar> findBar;

  // Returns after the page has finished loading, so a test can search or print it straight away.
  explicit PageInWindow(const char* html) {
    findBar.emplace(view);
    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    // The bar keeps its natural height, and the page, packed to expand, takes the rest.
    gtk_box_pack_start(GTK_BOX(column), findBar->widget(), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), GTK_WIDGET(view), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window), column);
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    gtk_widget_show_all(window);
    bool loaded = false;
    const gulong handler = g_signal_connect(
        view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer done) {
          if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(done) = true;
        }),
        &loaded);
    // The address is just the base of the given markup; nothing is fetched from it.
    webkit_web_view_load_html(view, html, "http://127.0.0.1:1/");
    spinUntil([&] { return loaded; });
    // The handler points at the local flag, which ends with the constructor.
    g_signal_handler_disconnect(view, handler);
  }
  ~PageInWindow() {
    // The bar goes first, while the view it was built on is still alive; destroying the window
    // then takes its children along.
    findBar.reset();
    gtk_widget_destroy(window);
  }
};

TEST(FindBar, CountsMatchesAsYouTypeAndClosesClean) {
  PageInWindow page("<p>Apple pie, apple juice</p><p>and an APPLE a day</p><p>pear</p>");
  FindBar& bar = *page.findBar;
  EXPECT_FALSE(bar.isOpen());
  bar.open();
  EXPECT_TRUE(bar.isOpen());

  struct Case {
    const char* typed;
    const char* status;
  };
  // "apple" is found in "Apple pie", "apple juice" and "APPLE a day", hence 3; the longer phrase
  // matches the last of these alone. One match gets the singular.
  const Case cases[] = {
      {"apple", "3 matches"},  // in any letter case
      {"pear", "1 match"},
      {"zebra", "no match"},
      {"APPLE A DAY", "1 match"},
  };
  for (const auto& c : cases) {
    bar.setText(c.typed);
    // The page's answer comes through the main loop, so the status is waited for, not read at
    // once.
    EXPECT_TRUE(spinUntil([&] { return bar.status() == c.status; }))
        << c.typed << ": shows " << bar.status();
  }
  // Clearing the text has to empty the status at once, without a turn of the main loop.
  bar.setText("");
  EXPECT_EQ(bar.status(), "");

  // Enter goes on from match to match and wraps: the bar keeps its count meanwhile.
  bar.setText("apple");
  ASSERT_TRUE(spinUntil([&] { return bar.status() == "3 matches"; }));
  // Four steps over three matches pass the end at least once, wherever they start.
  for (int i = 0; i < 4; ++i) bar.next();
  bar.previous();
  EXPECT_EQ(bar.status(), "3 matches");

  bar.close();
  EXPECT_FALSE(bar.isOpen());
  EXPECT_EQ(bar.status(), "");
}

TEST(Print, ToAFileWritesAPdf) {
  PageInWindow page("<h1>Morning briefing</h1><p>ECB minutes in focus.</p>");
  GCharPtr folder(g_dir_make_tmp("kv-print-XXXXXX", nullptr));
  ASSERT_TRUE(folder);
  const std::string path = std::string(folder.get()) + "/page.pdf";
  // Empty until the callback has run, which tells "not finished" from "finished with no error", an
  // empty string.
  std::optional<std::string> outcome;
  printToPdf(page.view, path, [&](const std::string& error) { outcome = error; });
  ASSERT_TRUE(spinUntil([&] { return outcome.has_value(); }));
  EXPECT_EQ(*outcome, "");
  std::ifstream file(path, std::ios::binary);
  // A PDF begins with these five bytes. If the file cannot be read, the zero bytes stay and the
  // comparison fails.
  std::string head(5, '\0');
  file.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
  std::remove(path.c_str());
  g_rmdir(folder.get());
}

TEST(TrayBadge, DrawsTheCountOnTheIconAndNothingElse) {
  // A plain 64 px dark green square, as PNG.
  GObjectPtr<GdkPixbuf> plain(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 64, 64));
  // The colour is packed as red, green, blue and alpha: 0x1e, 0x4d, 0x3b and fully opaque, the
  // values looked for again at the end.
  gdk_pixbuf_fill(plain.get(), 0x1e4d3bff);
  gchar* buffer = nullptr;
  gsize size = 0;
  ASSERT_TRUE(gdk_pixbuf_save_to_buffer(plain.get(), &buffer, &size, "png", nullptr, nullptr));
  // Takes over the buffer that GLib allocated; png merely points into it, so owned has to stay
  // until the test ends.
  GCharPtr owned(buffer);
  const std::span<const unsigned char> png(reinterpret_cast<const unsigned char*>(buffer), size);

  // Without a text the PNG must come back byte for byte, not drawn and encoded anew.
  EXPECT_EQ(drawBadge(png, ""), std::vector<unsigned char>(png.begin(), png.end()));
  const unsigned char junk[] = {1, 2, 3};
  // Bytes that are no image give an empty result.
  EXPECT_TRUE(drawBadge(junk, "3").empty());

  // A single digit and a wider text, as both must fit the same corner.
  for (const char* text : {"3", "99+"}) {
    const auto badged = drawBadge(png, text);
    GObjectPtr<GdkPixbuf> image = pixbufFromPng(badged);
    ASSERT_TRUE(image) << text;
    EXPECT_EQ(gdk_pixbuf_get_width(image.get()), 64);
    // Rows may be padded, so the offset uses the image's own row stride and channel count, not the
    // width.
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
        // Adds 1 for a clearly red pixel. The plain icon's red is 0x1e, or 30, so it adds nothing;
        // more than 200 of the quarter's 1024 pixels have to be red.
        red += p[0] > 180 && p[1] < 80 && p[2] < 80;
      }
    }
    EXPECT_GT(red, 200) << text;
    // Rows 40 to 63 must match exactly; rows 32 to 39 are left unchecked. ASSERT stops at the
    // first wrong pixel instead of reporting up to 1536.
    for (int y = 40; y < 64; ++y) {  // the lower part of the icon stays as it was
      for (int x = 0; x < 64; ++x)
        ASSERT_EQ(pixel(x, y), (std::vector<int>{0x1e, 0x4d, 0x3b}))
            << text << " " << x << "," << y;
    }
  }
}

// Reads the setting from prepared files first, then lets the class write its own file and checks
// what a new object makes of it.
TEST(DoNotDisturb, IsRememberedInItsOwnPrivateFile) {
  GCharPtr root(g_dir_make_tmp("kv-state-XXXXXX", nullptr));
  ASSERT_TRUE(root);
  const std::string folder = std::string(root.get()) + "/eu.kestravane.Desktop";
  const std::string path = folder + "/notifications.ini";
  const auto write = [&](const std::string& text) {
    // The folder has to exist before the stream can create the file in it; an existing folder is
    // left as it is.
    g_mkdir_with_parents(folder.c_str(), 0700);
    std::ofstream(path) << text;
  };

  EXPECT_FALSE(DoNotDisturb::atPath(path).on());  // no file yet

  struct Case {
    std::string text;
    bool on;
  };
  // A value that is no boolean, a key in another group or in none, and broken or empty contents
  // all read as off.
  const Case cases[] = {
      {"[Notifications]\nDoNotDisturb=true\n", true},
      {"[Notifications]\nDoNotDisturb=false\n", false},
      {"[Notifications]\nDoNotDisturb=maybe\n", false},
      {"[Other]\nDoNotDisturb=true\n", false},
      {"DoNotDisturb=true\n", false},
      {std::string("\0\xff[Notifications", 16), false},
      {"", false},
  };
  for (const auto& c : cases) {
    write(c.text);
    EXPECT_EQ(DoNotDisturb::atPath(path).on(), c.on) << c.text;
  }

  // Clears away what the test wrote, so that the folder and file modes below are the class's own
  // work.
  std::remove(path.c_str());
  g_rmdir(folder.c_str());
  {
    auto setting = DoNotDisturb::atPath(path);
    EXPECT_TRUE(setting.set(true));
    EXPECT_TRUE(setting.on());
  }
  // A new object can know the choice from the file alone.
  EXPECT_TRUE(DoNotDisturb::atPath(path).on());
  struct stat info {};
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  // Only the owner may enter the folder or, as checked next, read and write the file.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_TRUE(DoNotDisturb::atPath(path).set(false));
  EXPECT_FALSE(DoNotDisturb::atPath(path).on());

  // A folder it cannot write keeps the choice for this run and says so.
  auto unwritable = DoNotDisturb::atPath("/proc/kv-nowhere/notifications.ini");
  // Creating a folder under /proc fails for root as well, so set has to report false here.
  EXPECT_FALSE(unwritable.set(true));
  EXPECT_TRUE(unwritable.on());

  std::remove(path.c_str());
  g_rmdir(folder.c_str());
  g_rmdir(root.get());
}

}  // namespace
}  // namespace kv::desktop::gtk
