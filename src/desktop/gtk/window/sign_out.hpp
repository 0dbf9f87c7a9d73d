#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>

namespace kv::desktop::gtk {

// "Sign Out and Clear Data…": asks first; on yes, clears the cookies, storage and cache of
// the view's web data through WebKit's data manager, then calls loadSite. Never blocks the
// UI thread; a view gone meanwhile is left alone.
void confirmSignOut(GtkWindow* parent, WebKitWebView* view, std::function<void()> loadSite);

}  // namespace kv::desktop::gtk
