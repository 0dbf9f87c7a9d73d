#pragma once
#include <webkit2/webkit2.h>

namespace kv::desktop::gtk {

// Keeps the site's cookies across runs: an SQLite store in the web data folder, next to the
// local storage, instead of WebKit's default of memory only. A session survives a restart.
void keepCookiesOnDisk(WebKitWebsiteDataManager* manager);

}  // namespace kv::desktop::gtk
