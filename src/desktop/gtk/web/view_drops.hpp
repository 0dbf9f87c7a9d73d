#pragma once
#include <webkit2/webkit2.h>

namespace kv::desktop::gtk {

// The view takes no drops: a file or link dragged onto the window would otherwise replace
// the site with whatever was dropped.
void refuseDrops(WebKitWebView* view);

}  // namespace kv::desktop::gtk
