// Which dictionaries spell checking uses, from the locale names GLib lists and the
// dictionaries installed, and what the Spelling Languages menu offers.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "rules/spelling_languages.hpp"

namespace {

using namespace kv::rules;
using Tags = std::vector<std::string>;

// As the Debian packages install them: regional copies beside the main dictionary.
const Tags kInstalled{"de_AT", "de_CH", "de_DE", "en_GB", "en_US", "es_AR", "es_ES",
                      "fr_BE", "fr_FR", "it_IT", "nl",    "pt_BR", "pt_PT"};

// Each language yields one dictionary, in the order of the locale names, and an English one is
// added at the end unless English is already among them.
TEST(SpellingLanguages, TheUsersInstalledLanguagesThenEnglish) {
  struct Case {
    const char* name;
    // A language's more specific names come first, so de_AT is tried before de.
    Tags localeNames;
    Tags installed;
    Tags expected;
  };
  // For fr_LU the full name has no dictionary, so fr picks fr_FR, and en_US follows. Without a
  // main dictionary the alphabetically first is taken, not the first installed: es_MX, es_AR gives
  // es_AR. Swedish shows that the main one need not repeat the language code, as sv picks sv_SE
  // over sv_FI.
  const Case cases[] = {
      {"German locale",
       {"de_DE.UTF-8", "de_DE", "de.UTF-8", "de", "C"},
       kInstalled,
       {"de_DE", "en_US"}},
      {"a country with a dictionary of its own",
       {"de_AT.UTF-8@euro", "de_AT", "de", "C"},
       kInstalled,
       {"de_AT", "en_US"}},
      {"a country without one takes the language's main one",
       {"fr_LU.UTF-8", "fr_LU", "fr"},
       kInstalled,
       {"fr_FR", "en_US"}},
      {"a language alone", {"it"}, kInstalled, {"it_IT", "en_US"}},
      {"a dictionary named by the language alone",
       {"nl_BE.UTF-8", "nl_BE", "nl"},
       kInstalled,
       {"nl", "en_US"}},
      {"no main one: the first of the language",
       {"es_CL", "es"},
       {"es_MX", "es_AR", "en_US"},
       {"es_AR", "en_US"}},
      {"LANGUAGE lists several, in the user's order",
       {"pt_PT", "pt", "de_DE", "de", "C"},
       kInstalled,
       {"pt_PT", "de_DE", "en_US"}},
      {"an English user gets no second English",
       {"en_GB.UTF-8", "en_GB", "en", "C"},
       kInstalled,
       {"en_GB"}},
      {"without a dictionary for the language, English alone",
       {"pl_PL.UTF-8", "pl_PL", "pl"},
       kInstalled,
       {"en_US"}},
      {"C locale", {"C", "POSIX"}, kInstalled, {"en_US"}},
      {"English is American English first",
       {"fr_FR", "fr"},
       {"en_AU", "en_GB", "en_US", "fr_FR"},
       {"fr_FR", "en_US"}},
      {"only British English installed", {"C"}, {"en_GB"}, {"en_GB"}},
      {"Swedish in Finland keeps its own",
       {"sv_FI.UTF-8", "sv_FI", "sv"},
       {"sv_FI", "sv_SE", "en_US"},
       {"sv_FI", "en_US"}},
      {"a main dictionary not named ll_LL",
       {"sv"},
       {"sv_FI", "sv_SE", "en_US"},
       {"sv_SE", "en_US"}},
      {"no dictionaries at all", {"de_DE", "de"}, {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(defaultSpellingLanguages(c.localeNames, c.installed), c.expected) << c.name;
  }
}

// A saved choice is used as it stands, without English being added. Entries that are not installed
// and repeated ones are dropped, and the order of the rest is kept.
TEST(SpellingLanguages, ASavedChoiceWinsWhileItsDictionariesAreInstalled) {
  const Tags german{"de_DE.UTF-8", "de_DE", "de", "C"};
  struct Case {
    const char* name;
    // Nothing saved leads to the default, while a saved empty list means that the user wants no
    // checking; the two must stay apart.
    std::optional<Tags> saved;
    Tags expected;
  };
  const Case cases[] = {
      {"nothing saved: the default", std::nullopt, {"de_DE", "en_US"}},
      {"the saved choice, in its order", Tags{"fr_FR", "de_DE"}, {"fr_FR", "de_DE"}},
      {"a dictionary removed since", Tags{"sv_SE", "de_DE"}, {"de_DE"}},
      {"twice saved, once used", Tags{"it_IT", "it_IT"}, {"it_IT"}},
      {"none chosen: no checking", Tags{}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chosenSpellingLanguages(c.saved, german, kInstalled), c.expected) << c.name;
  }
}

// A language is offered through its main dictionary, and a chosen regional one is listed as well:
// de_AT appears beside de_DE. A choice that is not installed, such as xx_YY, is left out, and the
// result is sorted.
TEST(SpellingLanguages, MenuOffersEachLanguageOnceAndWhatIsChosen) {
  // The expected list is in parentheses because the preprocessor would otherwise split the macro
  // argument at the commas inside the braces.
  EXPECT_EQ(spellingMenuLanguages(kInstalled, Tags{"de_DE", "en_US"}),
            (Tags{"de_DE", "en_US", "es_ES", "fr_FR", "it_IT", "nl", "pt_PT"}));
  EXPECT_EQ(spellingMenuLanguages(kInstalled, Tags{"de_AT", "en_GB", "xx_YY"}),
            (Tags{"de_AT", "de_DE", "en_GB", "en_US", "es_ES", "fr_FR", "it_IT", "nl", "pt_PT"}));
  // With nothing installed the menu is empty, even though a language is chosen.
  EXPECT_EQ(spellingMenuLanguages(Tags{}, Tags{"en_US"}), Tags{});
}

// The code stays in the label so that regional variants of one language can be told apart. A code
// without a known name, such as tlh, is shown alone.
TEST(SpellingLanguages, LabelsNameTheLanguage) {
  EXPECT_EQ(spellingLanguageLabel("de_DE"), "German (de_DE)");
  EXPECT_EQ(spellingLanguageLabel("nl"), "Dutch (nl)");
  EXPECT_EQ(spellingLanguageLabel("tlh"), "tlh");
}

}  // namespace
