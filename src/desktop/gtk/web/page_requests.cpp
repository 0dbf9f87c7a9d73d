#define G_LOG_DOMAIN "kv-web-page-requests"
#include "desktop/gtk/web/page_requests.hpp"

#include <chrono>

#include "desktop/gtk/glib/caught.hpp"
#include "desktop/gtk/glib/signal.hpp"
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
  WebKitUserScript* guard =
      webkit_user_script_new(frameGuardScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), guard);
  webkit_user_script_unref(guard);
  userAction_.attach(GTK_WIDGET(view));
  signals_.push_back(
      connect(view, "permission-request", [this](WebKitWebView*, WebKitPermissionRequest* request) {
        return gboolean(onPermissionRequest(request));
      }));
  // TRUE keeps the engine from going on: no full screen, no dialog.
  fullScreenLayers_ = std::make_unique<FullScreenLayers>(view);
  signals_.push_back(connect(view, "enter-fullscreen", [this](WebKitWebView*) {
    const bool allowed = onEnterFullscreen();
    if (allowed) fullScreenLayers_->entered();  // before the page is drawn full screen
    return gboolean(!allowed);
  }));
  signals_.push_back(connect(view, "leave-fullscreen", [this](WebKitWebView*) {
    fullScreenLayers_->left();
    return gboolean(FALSE);
  }));
  signals_.push_back(
      connect(view, "authenticate", [this](WebKitWebView*, WebKitAuthenticationRequest* request) {
        return gboolean(!onAuthenticate(request));
      }));
  signals_.push_back(connect(view, "print", [this](WebKitWebView*, WebKitPrintOperation*) {
    return gboolean(!onPrint());
  }));
}

bool PageRequests::pageOnSite(const PageStory& story) const {
  return story.shownOrigin == site_;
}

bool PageRequests::onPermissionRequest(WebKitPermissionRequest* request) {
  try {
    answerPermission(request, pageOnSite(story_()));
  } catch (...) {
    logCaught(G_LOG_DOMAIN, "answering a permission request");
    webkit_permission_request_deny(request);
  }
  return true;
}

// True: the page may take the screen. A failure refuses: the engine reads FALSE as yes.
bool PageRequests::onEnterFullscreen() {
  try {
    if (allowFullscreen(pageOnSite(story_()))) return true;
    g_debug("full screen refused: the page is not of the site's origin");
  } catch (...) {
    logCaught(G_LOG_DOMAIN, "judging full screen");
  }
  return false;
}

bool PageRequests::mayAuthenticate(WebKitAuthenticationRequest* request) const {
  std::string challenger;
  if (WebKitSecurityOrigin* origin = webkit_authentication_request_get_security_origin(request)) {
    GCharPtr text(webkit_security_origin_to_string(origin));
    challenger = text ? text.get() : "";
    webkit_security_origin_unref(origin);
  }
  // Only while the main frame's next document is on its way is a challenge possibly its.
  const PageStory story = story_();
  const bool allowed = kv::rules::mayAuthenticate(
      {.site = site_,
       .challenger = challenger,
       .mainFrameLoad = story.loading,
       .forProxy = webkit_authentication_request_is_for_proxy(request) != FALSE});
  if (!allowed) {
    const auto origin = kv::rules::originOf(challenger);
    g_debug("password request cancelled: not the site's main frame load (from %s)",
            origin ? origin->text().c_str() : "no web origin");
  }
  return allowed;
}

// True: the engine's password dialog; otherwise the request is cancelled.
bool PageRequests::onAuthenticate(WebKitAuthenticationRequest* request) {
  bool allowed = false;
  try {
    allowed = mayAuthenticate(request);
  } catch (...) {
    logCaught(G_LOG_DOMAIN, "judging a password request");
  }
  if (!allowed) webkit_authentication_request_cancel(request);
  return allowed;
}

bool PageRequests::mayPrint() const {
  const PageStory story = story_();
  const bool allowed = kv::rules::mayPrintPage({.site = site_,
                                                .page = story.shown,
                                                .frame = kv::rules::Frame::main,
                                                .userActed = userAction_.within(printAfterUser)});
  if (!allowed) g_debug("page print refused: not the site's page right after the user's action");
  return allowed;
}

// True: the engine's print dialog. A failure refuses: the engine reads FALSE as yes.
bool PageRequests::onPrint() {
  try {
    return mayPrint();
  } catch (...) {
    logCaught(G_LOG_DOMAIN, "judging a page's print()");
  }
  return false;
}

}  // namespace kv::desktop::gtk
