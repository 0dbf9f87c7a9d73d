// Keys go to the page before the menu's shortcuts, on a real WebKitGTK view in a window.
#include "desktop/gtk/window/page_keys.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

#include "main_loop.hpp"

namespace kv::desktop::gtk {
namespace {

using kv::test::spinUntil;

// The page takes Ctrl+Z for its own undo and records every key it sees.
constexpr char kComposer[] = R"html(<!doctype html><body><script>
window.keys = [];
addEventListener("keydown", (e) => {
  keys.push((e.ctrlKey ? "Ctrl+" : "") + e.key);
  if (e.ctrlKey && e.key === "z") e.preventDefault();
});
</script></body>)html";

struct Shortcut {
  guint keyval;
  const char* name;
};
constexpr Shortcut kShortcuts[] = {
    {GDK_KEY_z, "Ctrl+z"}, {GDK_KEY_g, "Ctrl+g"}, {GDK_KEY_q, "Ctrl+q"}};

// A window with a menu's shortcuts (Ctrl+Z, Ctrl+G, Ctrl+Q) that record what they did.
struct WindowWithMenu {
  GtkWidget* window = gtk_offscreen_window_new();
  WebKitWebView* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  std::vector<std::string> menuActions;
  std::unique_ptr<PageKeysFirst> keys;

  WindowWithMenu() {
    GtkAccelGroup* accelerators = gtk_accel_group_new();
    gtk_window_add_accel_group(GTK_WINDOW(window), accelerators);
    for (const Shortcut& shortcut : kShortcuts) {
      struct Record {
        std::vector<std::string>* actions;
        const char* name;
      };
      GClosure* closure = g_cclosure_new(
          G_CALLBACK(+[](GtkAccelGroup*, GObject*, guint, GdkModifierType, gpointer data) {
            auto* record = static_cast<Record*>(data);
            record->actions->emplace_back(record->name);
            return gboolean(TRUE);
          }),
          new Record{&menuActions, shortcut.name},
          +[](gpointer data, GClosure*) { delete static_cast<Record*>(data); });
      gtk_accel_group_connect(accelerators, shortcut.keyval, GDK_CONTROL_MASK, GtkAccelFlags{},
                              closure);
    }
    g_object_unref(accelerators);
    keys = std::make_unique<PageKeysFirst>(GTK_WINDOW(window), nullptr);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_window_set_default_size(GTK_WINDOW(window), 300, 200);
    gtk_widget_show_all(window);
    gtk_widget_grab_focus(GTK_WIDGET(view));
    bool loaded = false;
    const gulong handler = g_signal_connect(
        view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer done) {
          if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(done) = true;
        }),
        &loaded);
    webkit_web_view_load_html(view, kComposer, "http://127.0.0.1:1/");
    spinUntil([&] { return loaded; });
    g_signal_handler_disconnect(view, handler);
  }
  ~WindowWithMenu() {
    keys.reset();
    gtk_widget_destroy(window);
  }

  // Ctrl down, a key pressed and released, Ctrl up, dispatched as GTK dispatches the
  // keyboard's events.
  void pressCtrl(guint keyval) {
    send(GDK_KEY_PRESS, GDK_KEY_Control_L, GdkModifierType{});
    send(GDK_KEY_PRESS, keyval, GDK_CONTROL_MASK);
    send(GDK_KEY_RELEASE, keyval, GDK_CONTROL_MASK);
    send(GDK_KEY_RELEASE, GDK_KEY_Control_L, GDK_CONTROL_MASK);
  }

  void send(GdkEventType type, guint keyval, GdkModifierType state) {
    GdkDisplay* display = gtk_widget_get_display(window);
    GdkKeymapKey* entries = nullptr;
    gint count = 0;
    gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &entries,
                                      &count);
    {
      GdkEvent* event = gdk_event_new(type);
      event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(view))));
      event->key.keyval = keyval;
      event->key.state = state;
      event->key.hardware_keycode = count > 0 ? entries[0].keycode : 0;
      event->key.time = GDK_CURRENT_TIME;
      gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
      gtk_main_do_event(event);
      gdk_event_free(event);
    }
    g_free(entries);
  }

  std::string pageKeys() {
    std::string keys;
    bool done = false;
    struct Out {
      std::string* keys;
      bool* done;
    } out{&keys, &done};
    webkit_web_view_evaluate_javascript(
        view, "keys.join(' ')", -1, nullptr, nullptr, nullptr,
        +[](GObject* view, GAsyncResult* result, gpointer data) {
          auto* out = static_cast<Out*>(data);
          if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view),
                                                                           result, nullptr)) {
            char* text = jsc_value_to_string(value);
            *out->keys = text;
            g_free(text);
            g_object_unref(value);
          }
          *out->done = true;
        },
        &out);
    spinUntil([&] { return done; });
    return keys;
  }
};

TEST(PageKeysFirst, ThePageSeesItsKeysAndTheMenuActsOnlyOnThoseItLeaves) {
  struct Case {
    guint keyval;
    std::string pageSees;  // all keys so far, in order
    std::vector<std::string> menuDid;
  };
  const Case cases[] = {
      // The page's own undo: the menu's Undo stays out of it.
      {GDK_KEY_z, "Ctrl+Control Ctrl+z", {}},
      // Seen by the page, not prevented: the menu acts on it after the page.
      {GDK_KEY_g, "Ctrl+Control Ctrl+z Ctrl+Control Ctrl+g", {"Ctrl+g"}},
      // The window keeps quit whatever the page does: the page never sees it.
      {GDK_KEY_q, "Ctrl+Control Ctrl+z Ctrl+Control Ctrl+g Ctrl+Control", {"Ctrl+g", "Ctrl+q"}},
  };
  WindowWithMenu page;
  for (const auto& c : cases) {
    page.pressCtrl(c.keyval);
    EXPECT_TRUE(
        spinUntil([&] { return page.menuActions == c.menuDid && page.pageKeys() == c.pageSees; },
                  std::chrono::seconds(10)))
        << "after " << gdk_keyval_name(c.keyval) << " the page saw \"" << page.pageKeys()
        << "\" and the menu did " << page.menuActions.size() << " actions";
  }
}

}  // namespace
}  // namespace kv::desktop::gtk
