#pragma once
#include <webkit2/webkit2.h>

namespace kv::desktop::gtk {

// One explicit answer to every permission a page asks for, by the client's rules
// (kv::rules::grantPermission); pageOnSite: the main window shows a page of the site.
void answerPermission(WebKitPermissionRequest* request, bool pageOnSite);

// Whether the page may take the screen (the view's enter-fullscreen). WebKit lets a frame
// ask only where its parent document allowed it, so the main document speaks for all.
bool allowFullscreen(bool pageOnSite);

}  // namespace kv::desktop::gtk
