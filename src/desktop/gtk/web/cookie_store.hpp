#pragma once
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace kv::desktop::gtk {

// Keeps the site's cookies across runs: an SQLite store in the web data folder, next to the
// local storage, instead of WebKit's default of memory only. A session survives a restart.
// A store that cannot be opened or read (a crash mid-write, a full disk, junk at its name)
// would sign the user out at every start: it is moved aside in the same folder, named with
// the time (only the last such copy is kept), a fresh store starts, and warn(message, reason)
// says so once.
void keepCookiesOnDisk(WebKitWebsiteDataManager* manager,
                       const std::function<void(const std::string&, const std::string&)>& warn);

}  // namespace kv::desktop::gtk
