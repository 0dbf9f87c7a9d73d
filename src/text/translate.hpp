#pragma once
#include <string>
#include <string_view>

// The client's own texts in the user's language, through gettext's catalogues of the
// "kestravane" domain. The site's words (its section names, what the page script writes into
// its page) are never passed through here.
namespace kv::text {

inline constexpr char domain[] = "kestravane";

// The text in the user's language; the English original itself where no catalogue has it
// (and under an English or C locale).
const char* tr(const char* english);
// The same, with "{name}" in the text replaced by name.
std::string tr(const char* english, std::string_view name);

// The catalogues' folder: the build tree's own for a program run from it, else
// <prefix>/share/locale beside the installed program's <prefix>/bin.
std::string localeFolderFor(std::string_view programPath, std::string_view buildTree,
                            std::string_view buildLocaleFolder);

// Takes the user's locale from the environment and finds the domain's catalogues for the
// running program. Once, at start, before any text is made.
void setUpTranslations();

}  // namespace kv::text
