// Bringing a window forward with the desktop's token, on a real GTK display.
#include "desktop/gtk/window/activation.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace {

// Returns at most 1024 bytes of the property. A property that is not set and one that is empty
// both give an empty string, so the case without a token passes either way.
std::string windowProperty(GtkWidget* window, const char* name) {
  GdkAtom type = GDK_NONE;
  gint format = 0, length = 0;
  guchar* data = nullptr;
  if (!gdk_property_get(gtk_widget_get_window(window), gdk_atom_intern(name, FALSE), GDK_NONE, 0,
                        1024, FALSE, &type, &format, &length, &data)) {
    return {};
  }
  std::string value(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
  g_free(data);
  return value;
}

TEST(PresentWithActivation, HandsTheTokenToTheWindowManagerOnX11) {
#ifdef GDK_WINDOWING_X11
  // A build with X11 support can still run on another display, so the backend is checked at run
  // time as well.
  if (!GDK_IS_X11_DISPLAY(gdk_display_get_default())) GTEST_SKIP() << "not an X11 display";
  struct Case {
    const char* token;
    const char* startupId;  // what the window manager reads on the window afterwards
  };
  const Case cases[] = {
      {"", ""},
      {"kv-launcher-42_TIME1234", "kv-launcher-42_TIME1234"},
  };
  for (const auto& c : cases) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_show(window);
    kv::desktop::gtk::presentWithActivation(GTK_WINDOW(window), c.token);
    // Waits until the X server has processed everything sent so far, so the property is read back
    // after the change has taken effect.
    gdk_display_sync(gdk_display_get_default());
    EXPECT_EQ(windowProperty(window, "_NET_STARTUP_ID"), c.startupId) << c.token;
    EXPECT_TRUE(gtk_widget_get_visible(window));
    gtk_widget_destroy(window);
  }
#else
  GTEST_SKIP() << "built without X11";
#endif
}

}  // namespace
