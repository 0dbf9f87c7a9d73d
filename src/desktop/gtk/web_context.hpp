#pragma once
#include <optional>
#include <string>
#include <vector>

namespace kv::desktop::gtk {

// The scheme of the shell's internal page origin: an empty page, never the network.
inline constexpr char internalScheme[] = "kv-shell";

// Sets up WebKit's default context once: the internal scheme and spell checking.
void prepareWebContext();

// The address a window loads for url: absolute URLs as they are, a URL without a scheme
// ("/", "/x") against the internal origin; none when url cannot be parsed.
std::optional<std::string> resolveWindowUrl(const std::string& url);

// Spell-checking languages from the user's locale names ("en_US.UTF-8" -> "en_US"),
// "en_US" when the locale names none.
std::vector<std::string> spellingLanguages(const char* const* localeNames);

}  // namespace kv::desktop::gtk
