#pragma once
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace kv::desktop::gtk {

// The client's web context, made once: web data and cache in the user's own 0700 folders
// ($XDG_DATA_HOME/<appId>, $XDG_CACHE_HOME/<appId>), the web process sandboxed where the system
// allows it (else warn(message, reason), once), the memory settings of memory_settings.hpp,
// and the internal scheme, which web content cannot load.
using Warn = std::function<void(const std::string& message, const std::string& reason)>;
WebKitWebContext* clientWebContext(const std::string& appId, const Warn& warn);

// The name of the client's own script world: the page script runs there, and only there is
// the "external" channel. The page's scripts and its frames cannot reach into it.
inline constexpr char clientScriptWorld[] = "kestravane";

}  // namespace kv::desktop::gtk
