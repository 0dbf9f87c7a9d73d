// Files and links dragged onto the web view, the whole way a user's drag goes: a drag source in
// another window, the X server's pointer moved by xdotool (XTest), GTK's drag-and-drop protocol
// between the two windows.
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "desktop/gtk/web/view_drops.hpp"
#include "main_loop.hpp"

namespace {

constexpr char siteAddress[] = "http://site.invalid/";
constexpr int sourceX = 40, sourceY = 40, viewX = 400, viewY = 40;

using kv::test::spinUntil;

// A window at a fixed place holding a widget that drags one address out as text/uri-list.
struct DragSource {
  explicit DragSource(std::string uri) : uri(std::move(uri)) {
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_move(GTK_WINDOW(window), 0, 0);
    gtk_window_set_default_size(GTK_WINDOW(window), 200, 200);
    GtkWidget* area = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(window), area);
    GtkTargetEntry target{const_cast<gchar*>("text/uri-list"), 0, 0};
    gtk_drag_source_set(area, GDK_BUTTON1_MASK, &target, 1,
                        static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_LINK));
    g_signal_connect(area, "drag-data-get", G_CALLBACK(onDataGet), this);
    g_signal_connect(area, "drag-end", G_CALLBACK(onEnd), this);
    gtk_widget_show_all(window);
  }
  ~DragSource() { gtk_widget_destroy(window); }

  static void onDataGet(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint,
                        gpointer self) {
    auto* source = static_cast<DragSource*>(self);
    gchar* uris[] = {source->uri.data(), nullptr};
    gtk_selection_data_set_uris(data, uris);
    source->dataGiven = true;
  }
  static void onEnd(GtkWidget*, GdkDragContext*, gpointer self) {
    static_cast<DragSource*>(self)->ended = true;
  }

  std::string uri;
  GtkWidget* window = nullptr;
  bool dataGiven = false;
  bool ended = false;
};

// Presses the first button on the source, drags to the view and lets go there.
bool dragFromSourceToView() {
  const std::string script = "xdotool mousemove " + std::to_string(sourceX + 60) + " " +
                             std::to_string(sourceY + 60) +
                             " sleep 0.3 mousedown 1 sleep 0.2 mousemove_relative 20 20 sleep 0.2"
                             " mousemove " +
                             std::to_string(viewX + 100) + " " + std::to_string(viewY + 100) +
                             " sleep 0.3 mousemove_relative 10 10 sleep 0.3 mouseup 1";
  gchar* argv[] = {const_cast<gchar*>("/bin/sh"), const_cast<gchar*>("-c"),
                   const_cast<gchar*>(script.c_str()), nullptr};
  GPid pid = 0;
  if (!g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid,
                     nullptr)) {
    return false;
  }
  bool exited = false;
  g_child_watch_add(
      pid,
      [](GPid child, gint, gpointer done) {
        g_spawn_close_pid(child);
        *static_cast<bool*>(done) = true;
      },
      &exited);
  // The drag runs in this loop while xdotool moves the pointer.
  return spinUntil([&] { return exited; }, std::chrono::seconds(30));
}

// A page that takes drops in a drop zone covering it, as a messenger's composer does.
constexpr char dropZonePage[] =
    "<title>site</title><div id=zone style='position:fixed;inset:0'>drop here</div><script>"
    "var zone = document.getElementById('zone');"
    "zone.addEventListener('dragover', function (e) { e.preventDefault(); });"
    "zone.addEventListener('drop', function (e) { e.preventDefault();"
    "  document.title = 'took ' + e.dataTransfer.getData('text/uri-list'); });"
    "</script>";

TEST(ViewDrops, ADropReachesThePageAndOneItDoesNotTakeLeavesTheSiteInPlace) {
  const std::string folder = g_get_tmp_dir() + std::string("/kv-drop-XXXXXX");
  std::string path(folder);
  ASSERT_NE(g_mkdtemp(path.data()), nullptr);
  const std::string file = path + "/dropped.html";
  std::ofstream(file) << "<title>dropped</title>";
  gchar* fileUri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
  const std::string droppedUri = fileUri;
  g_free(fileUri);

  const std::string link = "http://other.invalid/shared-link";
  struct Case {
    const char* what;
    std::string dragged;
    bool guarded;
    const char* page;
    std::string shownAfter;
    std::string titleAfter;
  };
  // Without the guard the same drag replaces the site: proof that the drag gets there.
  const Case cases[] = {
      {"unguarded", droppedUri, false, "<title>site</title><p>site</p>", droppedUri, "dropped"},
      {"not taken", droppedUri, true, "<title>site</title><p>site</p>", siteAddress, "site"},
      {"a link taken by the page", link, true, dropZonePage, siteAddress, "took " + link},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DragSource source(c.dragged);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_move(GTK_WINDOW(window), viewX, viewY);
    gtk_window_set_default_size(GTK_WINDOW(window), 500, 400);
    auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    kv::desktop::gtk::ViewDrops drops;
    if (c.guarded) drops.attach(view);
    gtk_widget_show_all(window);
    webkit_web_view_load_html(view, c.page, siteAddress);
    ASSERT_TRUE(spinUntil(
        [&] {
          const gchar* title = webkit_web_view_get_title(view);
          return title && std::string(title) == "site" && !webkit_web_view_is_loading(view) &&
                 gtk_widget_get_mapped(source.window) && gtk_widget_get_mapped(window);
        },
        std::chrono::seconds(60)));

    // Waits for the title the case expects; a view that should keep "site" is watched for
    // any other.
    const bool expectChange = c.titleAfter != "site";
    const auto changed = [&] {
      const gchar* title = webkit_web_view_get_title(view);
      const std::string now = title ? title : "";
      return expectChange ? now == c.titleAfter : now != "site";
    };
    // A pointer driven from outside can lose a drag on a busy machine: the drag is tried
    // again (up to three times) until the title changes, and a view that should keep it
    // gets the same number of tries to go wrong.
    for (int attempt = 0; attempt < 3; ++attempt) {
      source.ended = false;
      ASSERT_TRUE(dragFromSourceToView());
      ASSERT_TRUE(spinUntil([&] { return source.ended; }, std::chrono::seconds(10)))
          << "the drag never started";
      if (spinUntil(changed, std::chrono::seconds(expectChange ? 10 : 2))) break;
    }
    EXPECT_EQ(webkit_web_view_get_uri(view), c.shownAfter);
    EXPECT_EQ(std::string(webkit_web_view_get_title(view)), c.titleAfter);
    gtk_widget_destroy(window);
  }
  g_remove(file.c_str());
  g_rmdir(path.c_str());
}

}  // namespace
