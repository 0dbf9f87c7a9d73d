// The desktop shell's spell checking, on a real WebKitGTK view with the installed dictionaries.
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "desktop/gtk/glib/glib_ptr.hpp"
#include "desktop/gtk/web/spell_checking.hpp"
#include "desktop/gtk/window/spelling_menu.hpp"
#include "main_loop.hpp"

namespace kv::desktop::gtk {
namespace {

using kv::test::spinUntil;

// Builds a key press by hand and gives it straight to the widget, so neither the X server nor
// keyboard focus plays a part. The view must already be realized, because the event needs its GDK
// window; SpellingView shows its window on construction, which takes care of that.
void pressKey(GtkWidget* view) {
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  // gdk_event_free drops a reference on the event's window, so the event has to hold one of its
  // own.
  event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(view)));
  event->key.keyval = GDK_KEY_a;
  event->key.time = GDK_CURRENT_TIME;
  gdk_event_set_device(
      event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gtk_widget_get_display(view))));
  gtk_widget_event(view, event);
  gdk_event_free(event);
}

// Copies the context's language list, so the result stays valid when the languages change later. A
// null list gives an empty vector. Order is kept, and the tests compare it.
std::vector<std::string> languagesOf(WebKitWebContext* context) {
  std::vector<std::string> found;
  const gchar* const* languages = webkit_web_context_get_spell_checking_languages(context);
  for (auto language = languages; language && *language; ++language) found.emplace_back(*language);
  return found;
}

// A settings file in a folder of its own, removed with it.
struct SettingsFolder {
  // Must stay declared before path, whose initializer reads it.
  GCharPtr folder{g_dir_make_tmp("kv-settings-XXXXXX", nullptr)};
  std::string path = std::string(folder.get()) + "/settings.ini";
  ~SettingsFolder() {
    // The file goes first because g_rmdir removes only an empty folder. In a test that saved
    // nothing, g_remove simply fails and the folder still goes.
    g_remove(path.c_str());
    g_rmdir(folder.get());
  }
  // Reads the file afresh on each call, so it shows what has been saved up to now; a file that
  // cannot be read gives an empty string.
  std::string text() const {
    gchar* contents = nullptr;
    if (!g_file_get_contents(path.c_str(), &contents, nullptr, nullptr)) return {};
    std::string copy = contents;
    g_free(contents);
    return copy;
  }
};

// A view on its own ephemeral context, in an offscreen window whose pixels can be read.
struct SpellingView {
  // The three members are initialized in this order: the view is created on the context, and the
  // constructor then puts it into the window.
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  GtkWidget* view = webkit_web_view_new_with_context(context);
  GtkWidget* window = gtk_offscreen_window_new();

  SpellingView() {
    gtk_container_add(GTK_CONTAINER(window), view);
    gtk_window_set_default_size(GTK_WINDOW(window), 600, 200);
    gtk_widget_show_all(window);
  }
  ~SpellingView() {
    // Destroying the window takes the view with it; only then is this object's reference on the
    // context given up.
    gtk_widget_destroy(window);
    g_object_unref(context);
  }

  // Starts the load and runs the main loop until WebKit reports it finished. Returns false if the
  // wait gives up first.
  bool load(const char* html) {
    bool loaded = false;
    const gulong handler = g_signal_connect(
        view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer done) {
          if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(done) = true;
        }),
        &loaded);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), html, "http://127.0.0.1:1/");
    spinUntil([&] { return loaded; });
    // The handler points at the local flag, so it must be gone before this returns; otherwise the
    // next load would write to a dead variable.
    g_signal_handler_disconnect(view, handler);
    return loaded;
  }

  // The script's result as a number; nullopt on an exception or no answer.
  std::optional<double> evaluate(const char* script) {
    // done is kept apart from value so that a script which throws or yields something other than a
    // number still ends the wait, with value left empty.
    struct Answer {
      bool done = false;
      std::optional<double> value;
    } answer;
    webkit_web_view_evaluate_javascript(
        WEBKIT_WEB_VIEW(view), script, -1, nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
          auto* out = static_cast<Answer*>(data);
          JSCValue* value =
              webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
          if (value && jsc_value_is_number(value)) out->value = jsc_value_to_double(value);
          if (value) g_object_unref(value);
          out->done = true;
        },
        &answer);
    spinUntil([&] { return answer.done; });
    return answer.value;
  }

  // Pixels drawn in the spelling marker's red within the element's box.
  int redPixelsIn(const char* id) {
    // Asks the page for the box in four separate scripts, then counts in a snapshot of the window.
    // The view fills the window, so page coordinates serve as pixel positions. Without a snapshot
    // the result is -1, which satisfies neither a "> 0" nor an "== 0" check.
    const std::string box =
        std::string("document.getElementById('") + id + "').getBoundingClientRect()";
    const int left = static_cast<int>(evaluate((box + ".left").c_str()).value_or(0));
    const int top = static_cast<int>(evaluate((box + ".top").c_str()).value_or(0));
    const int width = static_cast<int>(evaluate((box + ".width").c_str()).value_or(0));
    const int height = static_cast<int>(evaluate((box + ".height").c_str()).value_or(0));
    GObjectPtr<GdkPixbuf> shot(gtk_offscreen_window_get_pixbuf(GTK_OFFSCREEN_WINDOW(window)));
    if (!shot) return -1;
    const int channels = gdk_pixbuf_get_n_channels(shot.get());
    const int stride = gdk_pixbuf_get_rowstride(shot.get());
    const guchar* pixels = gdk_pixbuf_read_pixels(shot.get());
    int red = 0;
    // The box is clipped to the snapshot, so an element reaching past an edge cannot lead to reads
    // outside the pixel data.
    for (int y = std::max(top, 0); y < std::min(top + height, gdk_pixbuf_get_height(shot.get()));
         ++y) {
      for (int x = std::max(left, 0); x < std::min(left + width, gdk_pixbuf_get_width(shot.get()));
           ++x) {
        // Rows are stepped by the stride, since they may be padded. With 3 channels and a stride
        // of 1800, the pixel at x 10, y 2 starts at byte 2 * 1800 + 10 * 3 = 3630.
        const guchar* p = pixels + y * stride + x * channels;
        // Red must lead both green and blue by more than 60: (200, 100, 100) counts, (200, 150,
        // 100) does not. Black, white and grey have equal channels and never count.
        if (p[0] > p[1] + 60 && p[0] > p[2] + 60) ++red;
      }
    }
    return red;
  }
};

// GLib's view of the locale, as a user's session sets it; restored afterwards.
class LocaleEnvironment {
 public:
  explicit LocaleEnvironment(const char* lang) {
    // GLib consults the first three before LANG, so all are cleared to let LANG alone decide. Only
    // variables that were set are saved, which lets the destructor tell an unset variable from an
    // empty one.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
      const gchar* value = g_getenv(name);
      if (value) saved_[name] = value;
      g_unsetenv(name);
    }
    g_setenv("LANG", lang, TRUE);
  }
  ~LocaleEnvironment() {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
      const auto found = saved_.find(name);
      if (found == saved_.end()) {
        g_unsetenv(name);
      } else {
        g_setenv(name, found->second.c_str(), TRUE);
      }
    }
  }

 private:
  std::map<std::string, std::string> saved_;
};

TEST(SpellChecking, StartsAtTheFirstKeyWithTheLocaleLanguages) {
  SettingsFolder settings;
  SpellingView page;
  // Declared after page, so it is destroyed while the context it was given still exists.
  SpellChecking spelling(page.context, ClientSettings(settings.path));
  spelling.startOnFirstKey(WEBKIT_WEB_VIEW(page.view));
  EXPECT_FALSE(webkit_web_context_get_spell_checking_enabled(page.context));

  pressKey(page.view);
  EXPECT_TRUE(webkit_web_context_get_spell_checking_enabled(page.context));
  // The test locale is en_US (LANGUAGE in the test's environment).
  EXPECT_EQ(languagesOf(page.context), std::vector<std::string>{"en_US"});

  // Later keys leave the user's choice alone: checking turned off stays off.
  webkit_web_context_set_spell_checking_enabled(page.context, FALSE);
  pressKey(page.view);
  EXPECT_FALSE(webkit_web_context_get_spell_checking_enabled(page.context));
}

// The locale guard comes first in the test, so it covers everything after it and is undone last.
// The typing script ends in 1 because evaluate returns a value only for a number, and the
// assertion needs one.
TEST(SpellChecking, MarksAMisspeltGermanWordAndNotACorrectOneInAGermanLocale) {
  const LocaleEnvironment german("de_DE.UTF-8");
  SettingsFolder settings;
  SpellingView page;
  SpellChecking spelling(page.context, ClientSettings(settings.path));
  spelling.startOnFirstKey(WEBKIT_WEB_VIEW(page.view));
  ASSERT_TRUE(
      page.load("<body style='font:24px sans-serif;margin:8px'>"
                "<div id=wrong contenteditable spellcheck=true></div>"
                "<div id=right contenteditable spellcheck=true></div></body>"));
  pressKey(page.view);
  EXPECT_EQ(languagesOf(page.context), (std::vector<std::string>{"de_DE", "en_US"}));

  // Typed as the user would; a word is checked once the space after it is in.
  ASSERT_TRUE(
      page.evaluate("wrong.focus(); document.execCommand('insertText', false, 'Der Hundd ');"
                    "right.focus(); document.execCommand('insertText', false, 'Die Straße ');"
                    "1"));
  // Words a German dictionary knows and an English one does not: only German checking
  // passes them.
  EXPECT_TRUE(spinUntil([&] { return page.redPixelsIn("wrong") > 0; }, std::chrono::seconds(10)))
      << "the misspelt word is not marked";
  // Read only after the wrong word has been marked, when checking has demonstrably run and drawn
  // its marker.
  EXPECT_EQ(page.redPixelsIn("right"), 0) << "a correct German word is marked";
}

// The submenu's check items, by label, with their state.
std::map<std::string, bool> checkItems(GtkWidget* item) {
  std::map<std::string, bool> found;
  GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item));
  GList* children = gtk_container_get_children(GTK_CONTAINER(submenu));
  for (GList* child = children; child; child = child->next) {
    // Entries without a check mark, such as separators, are passed over.
    if (!GTK_IS_CHECK_MENU_ITEM(child->data)) continue;
    found[gtk_menu_item_get_label(GTK_MENU_ITEM(child->data))] =
        gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(child->data));
  }
  // Frees only the list; the items still belong to the submenu.
  g_list_free(children);
  return found;
}

// Activates the item as a click would, which flips a check item and runs its handlers. A label
// that is not found does nothing, so the test first makes sure the item is offered.
void toggle(GtkWidget* item, const std::string& label) {
  GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item));
  GList* children = gtk_container_get_children(GTK_CONTAINER(submenu));
  for (GList* child = children; child; child = child->next) {
    if (GTK_IS_MENU_ITEM(child->data) &&
        gtk_menu_item_get_label(GTK_MENU_ITEM(child->data)) == label)
      gtk_menu_item_activate(GTK_MENU_ITEM(child->data));
  }
  g_list_free(children);
}

TEST(SpellingLanguagesMenu, OffersTheInstalledLanguagesAndKeepsTheChoice) {
  SettingsFolder settings;
  // Another part of the client keeps its own key in the same file.
  ASSERT_TRUE(
      g_file_set_contents(settings.path.c_str(), "[Account]\nsignInHosts=a.test\n", -1, nullptr));
  SpellingView page;
  SpellChecking spelling(page.context, ClientSettings(settings.path));
  GtkWidget* edit = gtk_menu_new();
  GtkWidget* item = makeSpellingLanguagesItem(spelling, edit);
  gtk_menu_shell_append(GTK_MENU_SHELL(edit), item);
  EXPECT_TRUE(checkItems(item).empty()) << "dictionaries looked up before the menu opened";

  // Showing the parent menu is what fills the submenu; just before, it held no check items.
  gtk_widget_show(edit);
  const std::map<std::string, bool> offered = checkItems(item);
  EXPECT_EQ(offered.count("English (en_US)"), 1u);
  EXPECT_TRUE(offered.at("English (en_US)")) << "the locale's language is not on";
  // Asserted rather than expected, because the lookup and the toggle below depend on this entry.
  ASSERT_EQ(offered.count("German (de_DE)"), 1u);
  EXPECT_FALSE(offered.at("German (de_DE)"));

  // German goes on before English goes off, so the choice passes from English through both to
  // German alone and is never empty in between.
  toggle(item, "German (de_DE)");
  toggle(item, "English (en_US)");
  EXPECT_EQ(languagesOf(page.context), std::vector<std::string>{"de_DE"});
  // No key is pressed in this test, so it is the choice in the menu that turned checking on.
  EXPECT_TRUE(webkit_web_context_get_spell_checking_enabled(page.context));
  const std::string text = settings.text();
  EXPECT_NE(text.find("Languages=de_DE;"), std::string::npos) << text;
  EXPECT_NE(text.find("signInHosts=a.test"), std::string::npos) << text;

  // The next start reads the choice back.
  SpellChecking again(page.context, ClientSettings(settings.path));
  EXPECT_EQ(again.chosen(), std::vector<std::string>{"de_DE"});
  // Also destroys the item appended to it, while the spelling object the item was built with is
  // still alive.
  gtk_widget_destroy(edit);
}

}  // namespace
}  // namespace kv::desktop::gtk
