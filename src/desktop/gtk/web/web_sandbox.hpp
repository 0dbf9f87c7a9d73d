#pragma once
#include <optional>
#include <string>

namespace kv::desktop::gtk {

// Why WebKit's web-process sandbox cannot run here (no bubblewrap or xdg-dbus-proxy, or a
// kernel that refuses the namespaces it needs), or none when it can. Without this check a
// refused sandbox would leave every page blank: the web process could never start.
std::optional<std::string> sandboxUnavailable();

}  // namespace kv::desktop::gtk
