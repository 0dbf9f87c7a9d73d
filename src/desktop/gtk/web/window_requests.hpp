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

// The main view's requests for new windows (window.open, the engine's "create"), judged by
// kv::rules::decideWindowRequest: a site address loads in the main window, an off-site tab
// goes to the browser, a sign-in popup from the site's own page opens as a SignInPopup, one at
// a time. Whether a request is a popup is known only once the engine has made its view, so an
// off-site request gets a view that stays hidden, and loads nothing, until that is known.
// Nothing is made before the first request. UI thread only.
class WindowRequests final {
 public:
  struct Actions {
    std::function<void(const std::string& url)> loadHere;   // in the main window
    std::function<void(const std::string& url)> toBrowser;  // to the default browser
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
  void closed(const SignInPopup& popup);
  // Deletes a popup on the next turn of the main loop, outside the signal that ended it.
  void retire(std::unique_ptr<SignInPopup> popup);

  const kv::rules::Origin site_;
  WebKitWebView* const view_;
  GtkWindow* const window_;
  const Actions actions_;
  std::unique_ptr<SignInPopup> pending_;  // made for a request, not yet judged
  bool pendingUserAction_ = false;
  std::unique_ptr<SignInPopup> popup_;  // the sign-in popup on screen
  std::vector<std::unique_ptr<SignInPopup>> retired_;
  SourceId retireSource_;
  bool retireScheduled_ = false;
  SignalConnection createSignal_;
};

}  // namespace kv::desktop::gtk
