// The desktop shell's web-view set-up, on a real WebKitGTK view.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "desktop/gtk/web/spell_checking.hpp"

namespace {

using kv::desktop::gtk::spellingLanguages;

TEST(SpellingLanguages, FromLocaleNames) {
  struct Case {
    std::vector<const char*> localeNames;
    std::vector<std::string> languages;
  };
  const Case cases[] = {
      {{"en_GB.UTF-8", "en_GB", "en.UTF-8", "en", "C"}, {"en_GB", "en"}},
      {{"de_DE.UTF-8@euro", "de_DE@euro", "de_DE", "de", "C"}, {"de_DE", "de"}},
      {{"fr_FR", "fr_FR", "fr", "fr"}, {"fr_FR", "fr"}},
      {{"C", "POSIX"}, {"en_US"}},
      {{}, {"en_US"}},
  };
  for (const auto& c : cases) {
    std::vector<const char*> names = c.localeNames;
    names.push_back(nullptr);
    EXPECT_EQ(spellingLanguages(names.data()), c.languages) << names.front();
  }
}

void pressKey(GtkWidget* view) {
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(view)));
  event->key.keyval = GDK_KEY_a;
  event->key.time = GDK_CURRENT_TIME;
  gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(
                                  gtk_widget_get_display(view))));
  gtk_widget_event(view, event);
  gdk_event_free(event);
}

TEST(SpellChecking, StartsAtTheFirstKeyWithTheLocaleLanguages) {
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  GtkWidget* view = webkit_web_view_new_with_context(context);
  GtkWidget* window = gtk_offscreen_window_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);

  kv::desktop::gtk::enableSpellCheckingOnFirstKey(WEBKIT_WEB_VIEW(view));
  EXPECT_FALSE(webkit_web_context_get_spell_checking_enabled(context));

  pressKey(view);
  EXPECT_TRUE(webkit_web_context_get_spell_checking_enabled(context));
  // WebKit lists only languages it found a dictionary for; the test locale is en_US.
  const gchar* const* languages = webkit_web_context_get_spell_checking_languages(context);
  ASSERT_NE(languages, nullptr);
  EXPECT_TRUE(g_strv_contains(languages, "en_US"));

  // Later keys leave the user's choice alone: checking turned off stays off.
  webkit_web_context_set_spell_checking_enabled(context, FALSE);
  pressKey(view);
  EXPECT_FALSE(webkit_web_context_get_spell_checking_enabled(context));

  gtk_widget_destroy(window);
  g_object_unref(context);
}

}  // namespace
