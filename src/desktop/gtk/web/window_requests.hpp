#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/gtk/glib/glib_ptr.hpp"
#include "desktop/gtk/web/sign_in_popup.hpp"
#include "rules/origin.hpp"

namespace kv::desktop::gtk {

// A view's requests for new windows (window.open, the engine's "create"), judged by
// kv::rules::decideWindowRequest: a tab of the site opens a window of the site, an off-site
// tab goes to the browser, a popup from the site's own page opens as a SignInPopup wherever it
// starts, one at a time. Whether a request is a popup is known only once the engine has made
// its view, so each request gets a view that stays hidden, and loads nothing, until that is
// known. An empty window (window.open("")) stays hidden the same way, the page's object for it
// alive, until the page gives it an address, which is judged as the window's own; one such
// window waits at a time. Nothing is made before the first request. UI thread only.
class WindowRequests final {
 public:
  struct Actions {
    std::function<void(const std::string& url)> openSiteWindow;  // a window of the site
    std::function<void(const std::string& url)> toBrowser;       // to the default browser
  };

  WindowRequests(kv::rules::Origin site, WebKitWebView* view, GtkWindow* window, Actions actions);
  WindowRequests(const WindowRequests&) = delete;
  WindowRequests& operator=(const WindowRequests&) = delete;
  ~WindowRequests();

  // The sign-in popup open now, if any (for tests and for bringing it forward).
  SignInPopup* popup() const noexcept { return popup_.get(); }

 private:
  GtkWidget* create(WebKitNavigationAction* action);
  void pendingReady(bool features, bool openerIsTop);
  // The empty window's first address.
  void addressAsked(const SignInPopup& popup, const std::string& url);
  // What a window made for a request becomes: shown, or ended and its address carried out.
  void settle(std::unique_ptr<SignInPopup> window, const std::string& target, bool features,
              bool fromSite, bool userAction);
  void closed(const SignInPopup& popup);
  // Deletes a popup on the next turn of the main loop, outside the signal that ended it.
  void retire(std::unique_ptr<SignInPopup> popup);

  const kv::rules::Origin site_;
  WebKitWebView* const view_;
  GtkWindow* const window_;
  const Actions actions_;
  std::unique_ptr<SignInPopup> pending_;  // made for a request, not yet judged
  bool pendingUserAction_ = false;
  std::unique_ptr<SignInPopup> blank_;  // an empty window waiting for its first address
  bool blankFeatures_ = false;
  bool blankFromSite_ = false;
  std::unique_ptr<SignInPopup> popup_;  // the sign-in popup on screen
  std::vector<std::unique_ptr<SignInPopup>> retired_;
  SourceId retireSource_;
  bool retireScheduled_ = false;
  SignalConnection createSignal_;
};

}  // namespace kv::desktop::gtk
