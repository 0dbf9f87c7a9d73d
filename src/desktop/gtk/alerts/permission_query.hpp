#pragma once
#include <webkit2/webkit2.h>

#include <string>

#include "desktop/gtk/glib/glib_ptr.hpp"

namespace kv::desktop::gtk {

// navigator.permissions.query({name: "notifications"}) answers what Notification.permission
// says: "granted" for the site, which is granted before its first page; any other origin is
// left to WebKit's own answer, the same "prompt" its Notification.permission ("default")
// means. Other permissions keep WebKit's answers.
SignalConnection answerNotificationQueries(WebKitWebView* view, std::string site);

}  // namespace kv::desktop::gtk
