#include "text/translate.hpp"

#include <gtest/gtest.h>
#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int _nl_msg_cat_cntr;

namespace kv::text {
namespace {

// gettext's count of loaded catalogues (declared above): raising it makes gettext look again,
// as the gettext manual advises after a change of LANGUAGE; else an earlier answer may come
// from its cache.
std::string in(const char* language, const char* folder, const char* english,
               const char* name = nullptr) {
  setenv("LANGUAGE", language, 1);
  ++_nl_msg_cat_cntr;
  bindtextdomain(domain, folder);
  return name ? tr(english, name) : std::string(tr(english));
}

TEST(Translate, ACatalogueMissingAStringFallsBackToEnglishAndCLeavesEveryTextAsItIs) {
  ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
  bind_textdomain_codeset(domain, "UTF-8");
  struct Case {
    const char* language;
    const char* english;
    const char* name;
    std::string shown;
  };
  const std::vector<Case> cases{
      {"de", "Undo", nullptr, "Rückgängig"},
      {"de", "Quit {name}", "KestraVane", "KestraVane beenden"},
      {"de", "Redo", nullptr, "Redo"},  // not in the catalogue
      {"de", "Open {name}", "KestraVane", "Open KestraVane"},
      {"fr", "Undo", nullptr, "Undo"},  // no catalogue at all
      {"en", "Quit {name}", "KestraVane", "Quit KestraVane"},
      {"", "Undo", nullptr, "Undo"},
      // A name is filled in as it is, never read as a placeholder or a format.
      {"de", "Quit {name}", "%s {name}", "%s {name} beenden"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(in(c.language, KV_TEST_LOCALE_DIR, c.english, c.name), c.shown)
        << c.language << ": " << c.english;
  }
  unsetenv("LANGUAGE");
}

TEST(Translate, TheCataloguesAreTheBuildTreesForABuiltProgramElseBesideTheInstalledOne) {
  struct Case {
    std::string program, folder;
  };
  const std::vector<Case> cases{
      {"/b/tree/src/client/kestravane", "/b/tree/locale"},
      {"/usr/bin/kestravane", "/usr/share/locale"},
      {"/opt/kv/bin/kestravane", "/opt/kv/share/locale"},
      {"/b/treeish/bin/kestravane", "/b/treeish/share/locale"},  // only inside the tree itself
  };
  for (const Case& c : cases)
    EXPECT_EQ(localeFolderFor(c.program, "/b/tree", "/b/tree/locale"), c.folder) << c.program;
}

}  // namespace
}  // namespace kv::text
