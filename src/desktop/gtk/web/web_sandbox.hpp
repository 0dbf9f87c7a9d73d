#pragma once
#include <optional>
#include <string>

namespace kv::desktop::gtk {

// Why WebKit's web-process sandbox cannot run here (no bubblewrap or xdg-dbus-proxy, or a
// kernel that refuses the namespaces it needs), or none when it can. Without this check a
// refused sandbox would leave every page blank: the web process could never start.
std::optional<std::string> sandboxUnavailable();

// Makes path (and its parents) when missing and leaves it 0700, tightening an existing folder
// of the user's own that is open to others. An error text when it is not a folder of the user.
std::optional<std::string> makePrivateFolder(const std::string& path);

}  // namespace kv::desktop::gtk
