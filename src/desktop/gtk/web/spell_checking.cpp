#define G_LOG_DOMAIN "kv-web-spell-checking"
#include "desktop/gtk/web/spell_checking.hpp"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string_view>

#include "desktop/gtk/glib/signal.hpp"

namespace kv::desktop::gtk {
namespace {

bool isLower(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::islower(c); });
}
bool isUpper(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isupper(c); });
}

// "ll" or "ll_CC": the forms spelling dictionaries are named by.
bool looksLikeLanguage(std::string_view name) {
  if (name.size() == 2) return isLower(name);
  return name.size() == 5 && name[2] == '_' && isLower(name.substr(0, 2)) &&
         isUpper(name.substr(3));
}

void enableSpellChecking(WebKitWebContext* context) {
  if (webkit_web_context_get_spell_checking_enabled(context)) return;
  const auto languages = spellingLanguages(g_get_language_names());
  std::vector<const gchar*> names;
  for (const auto& language : languages) names.push_back(language.c_str());
  names.push_back(nullptr);
  webkit_web_context_set_spell_checking_languages(context, names.data());
  webkit_web_context_set_spell_checking_enabled(context, TRUE);
}

}  // namespace

std::vector<std::string> spellingLanguages(const char* const* localeNames) {
  std::vector<std::string> languages;
  for (auto name = localeNames; name && *name; ++name) {
    if (!looksLikeLanguage(*name)) continue;
    if (std::find(languages.begin(), languages.end(), *name) == languages.end())
      languages.emplace_back(*name);
  }
  if (languages.empty()) languages.emplace_back("en_US");
  return languages;
}

void enableSpellCheckingOnFirstKey(WebKitWebView* view) {
  // Runs before the view's own handler, so the key that turns checking on is checked too.
  auto id = std::make_shared<gulong>(0);
  *id = connect(view, "key-press-event", [id](WebKitWebView* view, GdkEvent*) {
          g_signal_handler_disconnect(view, *id);  // GLib keeps this alive until it returns
          enableSpellChecking(webkit_web_view_get_context(view));
          return gboolean(FALSE);  // the key goes on to the page
        }).release();
}

}  // namespace kv::desktop::gtk
