#include "rules/spelling_languages.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace kv::rules {
namespace {

// "de_AT.UTF-8@euro" -> "de_AT": the part that names a dictionary.
std::string_view withoutCodeset(std::string_view name) {
  return name.substr(0, name.find_first_of(".@"));
}

std::string_view languageOf(std::string_view tag) { return tag.substr(0, tag.find_first_of("_-")); }

bool contains(std::span<const std::string> list, std::string_view tag) {
  return std::find(list.begin(), list.end(), tag) != list.end();
}

// Languages whose main dictionary is not "ll_LL".
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> mainRegions{{
    {"ca", "ca_ES"},
    {"cs", "cs_CZ"},
    {"da", "da_DK"},
    {"el", "el_GR"},
    {"en", "en_US"},
    {"et", "et_EE"},
    {"nb", "nb_NO"},
    {"sl", "sl_SI"},
    {"sv", "sv_SE"},
    {"uk", "uk_UA"},
}};

// "de" -> "de_DE" (or the region table's) when installed, else "de", else the first "de_*";
// empty when none.
std::string mainDictionary(std::string_view language, std::span<const std::string> installed) {
  std::string main = std::string(language) + "_";
  for (const char c : language) main += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  for (const auto& [code, tag] : mainRegions) {
    if (code == language) main = tag;
  }
  for (const std::string& tag : {main, std::string(language)}) {
    if (contains(installed, tag)) return tag;
  }
  std::vector<std::string> variants;
  for (const std::string& tag : installed) {
    if (languageOf(tag) == language) variants.push_back(tag);
  }
  if (variants.empty()) return {};
  return *std::min_element(variants.begin(), variants.end());
}

void addOnce(std::vector<std::string>& list, std::string tag) {
  if (!tag.empty() && !contains(list, tag)) list.push_back(std::move(tag));
}

}  // namespace

std::vector<std::string> defaultSpellingLanguages(std::span<const std::string> localeNames,
                                                  std::span<const std::string> installed) {
  std::vector<std::string> languages;
  auto hasLanguage = [&languages](std::string_view language) {
    return std::any_of(languages.begin(), languages.end(),
                       [language](const std::string& tag) { return languageOf(tag) == language; });
  };
  for (const std::string& name : localeNames) {
    const std::string_view tag = withoutCodeset(name);
    const std::string_view language = languageOf(tag);
    if (language.size() < 2 || language.size() > 3 || tag == "C" || tag == "POSIX") continue;
    if (contains(installed, tag)) {
      addOnce(languages, std::string(tag));
    } else if (!hasLanguage(language)) {
      addOnce(languages, mainDictionary(language, installed));
    }
  }
  if (!hasLanguage("en")) addOnce(languages, mainDictionary("en", installed));
  return languages;
}

std::vector<std::string> chosenSpellingLanguages(
    const std::optional<std::vector<std::string>>& saved, std::span<const std::string> localeNames,
    std::span<const std::string> installed) {
  if (!saved) return defaultSpellingLanguages(localeNames, installed);
  std::vector<std::string> languages;
  for (const std::string& tag : *saved) {
    if (contains(installed, tag)) addOnce(languages, tag);
  }
  return languages;
}

std::vector<std::string> spellingMenuLanguages(std::span<const std::string> installed,
                                               std::span<const std::string> chosen) {
  std::vector<std::string> offered;
  for (const std::string& tag : installed) {
    addOnce(offered, mainDictionary(languageOf(tag), installed));
  }
  for (const std::string& tag : chosen) {
    if (contains(installed, tag)) addOnce(offered, tag);
  }
  std::sort(offered.begin(), offered.end());
  return offered;
}

std::string spellingLanguageLabel(const std::string& tag) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> names{{
      {"cs", "Czech"},
      {"da", "Danish"},
      {"de", "German"},
      {"el", "Greek"},
      {"en", "English"},
      {"es", "Spanish"},
      {"fi", "Finnish"},
      {"fr", "French"},
      {"hu", "Hungarian"},
      {"it", "Italian"},
      {"nb", "Norwegian"},
      {"nl", "Dutch"},
      {"pl", "Polish"},
      {"pt", "Portuguese"},
      {"ro", "Romanian"},
      {"sv", "Swedish"},
  }};
  const std::string_view language = languageOf(tag);
  for (const auto& [code, name] : names) {
    if (code == language) return std::string(name) + " (" + tag + ")";
  }
  return tag;
}

}  // namespace kv::rules
