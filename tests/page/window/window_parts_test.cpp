// The window's find bar and printing, on real GTK and WebKitGTK.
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

#include "desktop/gtk/window/find_bar.hpp"
#include "desktop/gtk/window/print.hpp"
#include "main_loop.hpp"

namespace kv::desktop::gtk {
namespace {

using kv::test::spinUntil;

// A web view with a find bar above it, in a window of its own, showing html.
struct PageInWindow {
  GtkWidget* window = gtk_offscreen_window_new();
  WebKitWebView* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  std::optional<FindBar> findBar;

  explicit PageInWindow(const char* html) {
    findBar.emplace(view);
    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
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
    webkit_web_view_load_html(view, html, "http://127.0.0.1:1/");
    spinUntil([&] { return loaded; });
    g_signal_handler_disconnect(view, handler);
  }
  ~PageInWindow() {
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
  const Case cases[] = {
      {"apple", "3 matches"},  // in any letter case
      {"pear", "1 match"},
      {"zebra", "no match"},
      {"APPLE A DAY", "1 match"},
  };
  for (const auto& c : cases) {
    bar.setText(c.typed);
    EXPECT_TRUE(spinUntil([&] { return bar.status() == c.status; }))
        << c.typed << ": shows " << bar.status();
  }
  bar.setText("");
  EXPECT_EQ(bar.status(), "");

  // Enter goes on from match to match and wraps: the bar keeps its count meanwhile.
  bar.setText("apple");
  ASSERT_TRUE(spinUntil([&] { return bar.status() == "3 matches"; }));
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
  std::optional<std::string> outcome;
  printToPdf(page.view, path, [&](const std::string& error) { outcome = error; });
  ASSERT_TRUE(spinUntil([&] { return outcome.has_value(); }));
  EXPECT_EQ(*outcome, "");
  std::ifstream file(path, std::ios::binary);
  std::string head(5, '\0');
  file.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
  std::remove(path.c_str());
  g_rmdir(folder.get());
}


}  // namespace
}  // namespace kv::desktop::gtk

