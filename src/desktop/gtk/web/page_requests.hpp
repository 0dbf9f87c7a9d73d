#pragma once
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/gtk/glib/glib_ptr.hpp"
#include "desktop/gtk/web/full_screen_layers.hpp"
#include "desktop/gtk/web/page_story.hpp"
#include "desktop/gtk/web/user_action.hpp"
#include "rules/origin.hpp"

namespace kv::desktop::gtk {

// Answers what a page asks of the desktop besides going somewhere: permissions, full screen,
// an HTTP password dialog, the print dialog; by the client's rules (kv::rules permissions,
// authentication, page_print), judged against the site's origin and the main frame's story as
// the page owner, whose part this is, tells it. Frames inside a page are kept from asking for the print dialog, full screen
// and notifications at all (WebKit names no frame for those), so whatever reaches the view's
// signals is the main document's. UI thread only.
class PageRequests final {
 public:
  // story: the page owner's account of the main frame, asked at each question.
  PageRequests(kv::rules::Origin site, std::function<PageStory()> story)
      : site_(std::move(site)), story_(std::move(story)) {}
  PageRequests(const PageRequests&) = delete;
  PageRequests& operator=(const PageRequests&) = delete;

  // Before the view's first load.
  void attach(WebKitWebView* view);

  // The user's clicks and keys in the view.
  UserAction& userAction() noexcept { return userAction_; }

 private:
  bool onPermissionRequest(WebKitPermissionRequest* request);
  bool onEnterFullscreen();
  bool onAuthenticate(WebKitAuthenticationRequest* request);
  bool onPrint();

  bool pageOnSite(const PageStory& story) const;
  bool mayAuthenticate(WebKitAuthenticationRequest* request) const;
  bool mayPrint() const;

  const kv::rules::Origin site_;
  const std::function<PageStory()> story_;
  UserAction userAction_;
  std::unique_ptr<FullScreenLayers> fullScreenLayers_;  // once attached
  std::vector<SignalConnection> signals_;
};

}  // namespace kv::desktop::gtk
