#define G_LOG_DOMAIN "kv-web-page-requests"
#include "desktop/gtk/web/page_requests.hpp"

#include <chrono>

#include "desktop/gtk/web/permissions.hpp"
#include "rules/authentication.hpp"
#include "rules/page_print.hpp"

namespace kv::desktop::gtk {

namespace {

// A page's print() counts as the user's when it follows their click or key this closely.
constexpr auto printAfterUser = std::chrono::seconds(2);

// Runs at the start of every document in every frame, in the page's own world, before any
// of the page's scripts: a frame (of any origin) gets no print dialog, no full screen and no
// notification permission. The main document is left as it is.
constexpr char frameGuardScript[] = R"js((function () {
  if (window === window.top) return;
  var fix = function (target, name, value) {
    try {
      if (target) Object.defineProperty(target, name,
          {value: value, writable: false, configurable: false, enumerable: false});
    } catch (e) {}
  };
  var nothing = function () {};
  var refused = function () { return Promise.reject(new TypeError("not allowed in a frame")); };
  fix(window, "print", nothing);
  fix(window.Window && Window.prototype, "print", nothing);
  ["requestFullscreen", "webkitRequestFullscreen", "webkitRequestFullScreen"].forEach(function (n) {
    fix(window.Element && Element.prototype, n, refused);
  });
  ["webkitEnterFullscreen", "webkitEnterFullScreen"].forEach(function (n) {
    fix(window.HTMLVideoElement && HTMLVideoElement.prototype, n, nothing);
  });
  fix(window.Notification, "requestPermission", function (done) {
    if (typeof done === "function") done("denied");
    return Promise.resolve("denied");
  });
})();)js";

}  // namespace

void PageRequests::attach(WebKitWebView* view) {
  view_ = view;
  WebKitUserScript* guard =
      webkit_user_script_new(frameGuardScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), guard);
  webkit_user_script_unref(guard);
  userAction_.attach(GTK_WIDGET(view));
  signals_.push_back(connectSignal(view, "load-changed", onLoadChanged, this));
  signals_.push_back(connectSignal(view, "permission-request", onPermissionRequest, this));
  signals_.push_back(connectSignal(view, "enter-fullscreen", onEnterFullscreen, this));
  signals_.push_back(connectSignal(view, "authenticate", onAuthenticate, this));
  signals_.push_back(connectSignal(view, "print", onPrint, this));
}

void PageRequests::onLoadChanged(WebKitWebView* view, WebKitLoadEvent event,
                                 gpointer self) noexcept {
  auto* requests = static_cast<PageRequests*>(self);
  try {
    if (event == WEBKIT_LOAD_STARTED) {
      requests->provisional_ = true;
    } else if (event == WEBKIT_LOAD_COMMITTED) {
      const gchar* uri = webkit_web_view_get_uri(view);
      requests->page_ = uri ? uri : "";
      requests->provisional_ = false;
    } else if (event == WEBKIT_LOAD_FINISHED) {
      requests->provisional_ = false;
    }
  } catch (...) {
  }
}

bool PageRequests::pageOnSite() const { return kv::rules::isOfOrigin(page_, site_); }

gboolean PageRequests::onPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request,
                                           gpointer self) noexcept {
  try {
    answerPermission(request, static_cast<PageRequests*>(self)->pageOnSite());
  } catch (...) {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

gboolean PageRequests::onEnterFullscreen(WebKitWebView*, gpointer self) noexcept {
  try {
    if (allowFullscreen(static_cast<PageRequests*>(self)->pageOnSite())) return FALSE;
  } catch (...) {
  }
  g_debug("full screen refused: the page is not of the site's origin");
  return TRUE;
}

bool PageRequests::mayAuthenticate(WebKitAuthenticationRequest* request) const {
  std::string challenger;
  if (WebKitSecurityOrigin* origin = webkit_authentication_request_get_security_origin(request)) {
    GCharPtr text(webkit_security_origin_to_string(origin));
    challenger = text ? text.get() : "";
    webkit_security_origin_unref(origin);
  }
  // Only while the main frame's next document is on its way is a challenge possibly its.
  const gchar* loading = provisional_ ? webkit_web_view_get_uri(view_) : nullptr;
  const bool allowed = kv::rules::mayAuthenticate(
      {.site = site_,
       .challenger = challenger,
       .mainFrameLoad = loading ? loading : "",
       .forProxy = webkit_authentication_request_is_for_proxy(request) != FALSE});
  if (!allowed) {
    const auto origin = kv::rules::originOf(challenger);
    g_debug("password request cancelled: not the site's main frame (from %s)",
            origin ? origin->text().c_str() : "no web origin");
  }
  return allowed;
}

gboolean PageRequests::onAuthenticate(WebKitWebView*, WebKitAuthenticationRequest* request,
                                      gpointer self) noexcept {
  try {
    if (static_cast<PageRequests*>(self)->mayAuthenticate(request)) return FALSE;  // the dialog
  } catch (...) {
  }
  webkit_authentication_request_cancel(request);
  return TRUE;
}

bool PageRequests::mayPrint() const {
  const bool allowed = kv::rules::mayPrintPage({.site = site_,
                                                .page = page_,
                                                .frame = kv::rules::Frame::main,
                                                .userActed = userAction_.within(printAfterUser)});
  if (!allowed) g_debug("page print refused: not the site's page right after the user's action");
  return allowed;
}

gboolean PageRequests::onPrint(WebKitWebView*, WebKitPrintOperation*, gpointer self) noexcept {
  try {
    if (static_cast<PageRequests*>(self)->mayPrint()) return FALSE;  // WebKit's dialog
  } catch (...) {
  }
  return TRUE;
}

}  // namespace kv::desktop::gtk
