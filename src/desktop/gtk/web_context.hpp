#pragma once
#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <vector>

namespace kv::desktop::gtk {

// The scheme of the shell's internal page origin: an empty page, never the network.
inline constexpr char internalScheme[] = "kv-shell";

// Sets up WebKit's default context once: the internal scheme.
void prepareWebContext();

// Turns spell checking on for the view's context, with the languages of the user's locale,
// at the first key pressed in the view. The dictionaries take about 8 MiB and 35 ms to load,
// which a window that is only read, or sits in the tray, never needs to pay.
void enableSpellCheckingOnFirstKey(WebKitWebView* view);

// The address a window loads for url: absolute URLs as they are, a URL without a scheme
// ("/", "/x") against the internal origin; none when url cannot be parsed.
std::optional<std::string> resolveWindowUrl(const std::string& url);

// Spell-checking languages from the user's locale names ("en_US.UTF-8" -> "en_US"),
// "en_US" when the locale names none.
std::vector<std::string> spellingLanguages(const char* const* localeNames);

}  // namespace kv::desktop::gtk
