// The menu bar in full screen and the application's name, on real GTK.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "desktop/gtk/app/application_name.hpp"
#include "desktop/gtk/window/full_screen_bar.hpp"
#include "main_loop.hpp"

namespace kv::desktop::gtk {
namespace {

using kv::test::spinUntil;

TEST(FullScreenBar, LeavesWithFullScreenAndComesBackAfter) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* bar = gtk_menu_bar_new();
  gtk_box_pack_start(GTK_BOX(column), bar, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(window), column);
  gtk_widget_show_all(column);
  // Not mapped: without a window manager GDK itself then says what the state became.
  gtk_widget_realize(window);
  // Attached once the bar is shown and the window realized, so the bar starts out visible and the
  // first step has something to hide.
  FullScreenBar hides(GTK_WINDOW(window), bar);
  const struct {
    bool fullScreen;
    bool barShown;
  } steps[] = {{true, false}, {false, true}, {true, false}};
  // The third step enters full screen again, which shows that the bar still follows after a
  // complete round. The state change reaches the window through the main loop, so each step waits
  // for it.
  for (const auto& step : steps) {
    if (step.fullScreen) {
      gtk_window_fullscreen(GTK_WINDOW(window));
    } else {
      gtk_window_unfullscreen(GTK_WINDOW(window));
    }
    EXPECT_TRUE(spinUntil([&] { return gtk_widget_get_visible(bar) == step.barShown; },
                          std::chrono::seconds(10)))
        << (step.fullScreen ? "into" : "out of") << " full screen";
  }
  gtk_widget_destroy(window);
}

TEST(ApplicationName, IsWhatScreenReadersAnnounceWhileTheProgramKeepsItsId) {
  // Set first, so that a naming call which also changed the program name would be caught by the
  // last check. GLib keeps the two names apart, and the accessible root's name is what assistive
  // technology reads.
  g_set_prgname("eu.kestravane.Test");
  nameTheApplication("KestraVane");
  EXPECT_STREQ(g_get_application_name(), "KestraVane");
  EXPECT_STREQ(atk_object_get_name(atk_get_root()), "KestraVane");
  EXPECT_STREQ(g_get_prgname(), "eu.kestravane.Test");
}

}  // namespace
}  // namespace kv::desktop::gtk
