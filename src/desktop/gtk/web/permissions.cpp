// Sorts WebKit's request object into a kind the rules know, asks the rules for a yes or no given
// whether the page is on the site, and carries the answer out on the request. Full screen comes
// without a request object, so there the rule's answer is only returned and the caller acts on it.
#define G_LOG_DOMAIN "kv-web-permissions"
#include "desktop/gtk/web/permissions.hpp"

#include "rules/permissions.hpp"

namespace kv::desktop::gtk {

namespace {

using kv::rules::Permission;

// Tested by GObject type, first match wins; a request of a type not listed becomes other, so it
// still goes through the rules and gets an answer.
Permission kindOf(WebKitPermissionRequest* request) {
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return Permission::notifications;
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) return Permission::geolocation;
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) return Permission::cameraOrMicrophone;
  if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) return Permission::deviceList;
  if (WEBKIT_IS_POINTER_LOCK_PERMISSION_REQUEST(request)) return Permission::pointerLock;
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) return Permission::clipboard;
  if (WEBKIT_IS_MEDIA_KEY_SYSTEM_PERMISSION_REQUEST(request)) return Permission::mediaKeys;
  if (WEBKIT_IS_WEBSITE_DATA_ACCESS_PERMISSION_REQUEST(request)) return Permission::websiteData;
  return Permission::other;
}

}  // namespace

void answerPermission(WebKitPermissionRequest* request, bool pageOnSite) {
  const bool granted =
      kv::rules::grantPermission(kindOf(request), kv::rules::Frame::main, pageOnSite);
  g_debug("permission %s %s: the page is %sof the site's origin", G_OBJECT_TYPE_NAME(request),
          granted ? "granted" : "denied", pageOnSite ? "" : "not ");
  if (granted) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
}

bool allowFullscreen(bool pageOnSite) {
  return kv::rules::grantPermission(Permission::fullscreen, kv::rules::Frame::main, pageOnSite);
}

}  // namespace kv::desktop::gtk
