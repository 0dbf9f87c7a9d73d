#pragma once
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kv::rules {

// Which spelling dictionaries to check with. Dictionaries go by tags such as "de_DE" or "en";
// locale names as GLib lists them ("de_AT.UTF-8@euro", "de_AT", "de", "C").

// The user's languages that have a dictionary installed, in the order of the locale names,
// then English: an exact match ("de_AT") or, for a language alone or a country without its
// own dictionary, the language's main dictionary ("de_DE", else the first "de_*"). English is
// added (en_US first) unless one of the user's languages is English. Empty when no dictionary
// fits at all.
std::vector<std::string> defaultSpellingLanguages(std::span<const std::string> localeNames,
                                                  std::span<const std::string> installed);

// The languages to check with: the user's saved choice, less what is no longer installed;
// with no choice saved, the default above. An empty saved list is a choice (no checking).
std::vector<std::string> chosenSpellingLanguages(
    const std::optional<std::vector<std::string>>& saved, std::span<const std::string> localeNames,
    std::span<const std::string> installed);

// The dictionaries the menu offers, sorted: each installed language once, by its main
// dictionary, and every chosen one besides ("en_GB" next to "en_US" when it is in use).
std::vector<std::string> spellingMenuLanguages(std::span<const std::string> installed,
                                               std::span<const std::string> chosen);

// A menu label: "German (de_DE)" for the main European languages, else the tag itself.
std::string spellingLanguageLabel(const std::string& tag);

}  // namespace kv::rules
