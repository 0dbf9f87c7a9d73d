#pragma once
#include <optional>
#include <string>

namespace kv::desktop::gtk {

// The folder of the client's own web-process extension (the request guard): the build tree's
// for a program run from the build tree, else <prefix>/lib/kestravane beside the installed
// program's <prefix>/bin. Never a folder named by the environment. Nothing when it is missing.
std::optional<std::string> requestGuardFolder();

// Where it is for a program at programPath (a pure helper of the above).
std::string requestGuardFolderFor(const std::string& programPath);

}  // namespace kv::desktop::gtk
