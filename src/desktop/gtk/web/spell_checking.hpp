#pragma once
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace kv::desktop::gtk {

// Turns spell checking on for the view's context, with the languages of the user's locale,
// at the first key pressed in the view. The dictionaries take about 8 MiB and 35 ms to load,
// which a window that is only read, or sits in the tray, never needs to pay.
void enableSpellCheckingOnFirstKey(WebKitWebView* view);

// Spell-checking languages from the user's locale names ("en_US.UTF-8" -> "en_US"),
// "en_US" when the locale names none.
std::vector<std::string> spellingLanguages(const char* const* localeNames);

}  // namespace kv::desktop::gtk
