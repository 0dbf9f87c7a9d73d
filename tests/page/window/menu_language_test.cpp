// The window's menu bar in the user's language, built on real GTK with the catalogues the build
// compiled. Runs under LANGUAGE=de.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <libintl.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "desktop/gtk/alerts/do_not_disturb.hpp"
#include "desktop/gtk/base/shell_context.hpp"
#include "desktop/gtk/window/find_bar.hpp"
#include "desktop/gtk/window/menu_bar.hpp"
#include "locale_folder.hpp"
#include "text/translate.hpp"

namespace kv::desktop::gtk {
namespace {

// Fills the place of the shell's actions while the menu is only built and read. The one exception
// to doing nothing is fail, which may not return and therefore aborts.
struct NoActions final : ShellActions {
  void warn(const std::string&, const std::string&) override {}
  void showUnreadCount(unsigned) override {}
  void showOfflineSince(const std::optional<std::string>&) override {}
  void quit() override {}
  kv::desktop::Error openInBrowser(const std::string&) override { return {}; }
  [[noreturn]] void fail() noexcept override { std::abort(); }
};

// The underline flag is read from the menu headers only; for the items inside the menus it is set
// to false, which keeps them out of the mnemonic check.
struct Label {
  std::string text;
  bool underline;
};

// The labels of the bar's menus and of every item in them, in order; separators left out.
std::vector<Label> menuLabels(GtkWidget* bar) {
  std::vector<Label> labels;
  GList* headers = gtk_container_get_children(GTK_CONTAINER(bar));
  for (GList* h = headers; h; h = h->next) {
    auto* header = GTK_MENU_ITEM(h->data);
    labels.push_back(
        {gtk_menu_item_get_label(header), gtk_menu_item_get_use_underline(header) != 0});
    // GTK hands out a new list whose widgets still belong to the menu, so only the list itself is
    // freed. A header without a submenu would break this call.
    GList* items = gtk_container_get_children(GTK_CONTAINER(gtk_menu_item_get_submenu(header)));
    for (GList* i = items; i; i = i->next) {
      if (GTK_IS_SEPARATOR_MENU_ITEM(i->data)) continue;
      labels.push_back({gtk_menu_item_get_label(GTK_MENU_ITEM(i->data)), false});
    }
    g_list_free(items);
  }
  g_list_free(headers);
  return labels;
}

// Points the text domain at a folder and builds the bar anew, because labels are translated while
// they are created. The binding holds for the whole process and stays in force after the call.
std::vector<Label> menuBarIn(const char* localeFolder) {
  bindtextdomain(kv::text::domain, localeFolder);
  NoActions actions;
  ShellContext shell(actions);
  shell.appId = "eu.kestravane.MenuLanguageTest";
  shell.name = "KestraVane";
  shell.description = "European markets messenger";
  DoNotDisturb doNotDisturb(shell.appId);
  shell.doNotDisturb = &doNotDisturb;
  GtkWidget* window = gtk_offscreen_window_new();
  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  FindBar find(view);
  GtkAccelGroup* accelerators = gtk_accel_group_new();
  GtkWidget* bar = buildMenuBar({.window = GTK_WINDOW(window),
                                 .view = view,
                                 .shell = &shell,
                                 .learnMore = [] {},
                                 .findBar = &find,
                                 .loadSite = [] {},
                                 .openLiveTv = [] {}},
                                accelerators);
  // The bar is never put into a container, so its floating reference is taken over here; the unref
  // after reading the labels then destroys it.
  g_object_ref_sink(bar);
  std::vector<Label> labels = menuLabels(bar);
  g_object_unref(bar);
  g_object_unref(accelerators);
  gtk_widget_destroy(window);
  return labels;
}

TEST(MenuLanguage, UnderGermanNoMenuItemOfTheWindowIsLeftInEnglish) {
  // The language comes from the environment the test is started with; under another one the
  // comparison would say nothing about German.
  ASSERT_STREQ(std::getenv("LANGUAGE"), "de");
  // A folder without catalogues makes gettext return the source texts, which are the English ones.
  const std::vector<Label> english = menuBarIn("/nonexistent");
  const std::vector<Label> german = menuBarIn(kv::build::buildLocaleFolder);
  ASSERT_EQ(german.size(), english.size());
  // Guards the loop below, which would pass without checking anything if both lists were empty.
  ASSERT_GT(english.size(), 30u);
  EXPECT_EQ(english.front().text, "_KestraVane");
  // Starts at 1 because the first label is the application's name, the same in both languages.
  // Positions can be compared since both bars are built by the same code and have equal counts.
  for (std::size_t i = 1; i < english.size(); ++i)
    EXPECT_NE(german[i].text, english[i].text) << "left in English: " << english[i].text;
  // Each menu carries its mnemonic, in either language.
  for (const auto* labels : {&english, &german}) {
    for (const Label& label : *labels) {
      if (label.underline) {
        EXPECT_NE(label.text.find('_'), std::string::npos) << label.text;
      }
    }
  }
  // The same words a German desktop uses, mnemonics and names filled in.
  const std::vector<std::string> some{"Über KestraVane", "KestraVane beenden", "_Datei",
                                      "_Bearbeiten",     "Rückgängig",         "_Ansicht",
                                      "_Hilfe"};
  for (const std::string& text : some) {
    bool found = false;
    for (const Label& label : german) found = found || label.text == text;
    EXPECT_TRUE(found) << text;
  }
}

}  // namespace
}  // namespace kv::desktop::gtk
