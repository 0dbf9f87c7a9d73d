#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

#include "desktop/gtk/glib/glib_ptr.hpp"

namespace kv::desktop::gtk {

// A small window of the client's own for an identity provider's sign-in popup. Its view is
// made for the engine's "create" request, related to the opener's view: it shares the web
// process and keeps window.opener, so the provider can answer the site with postMessage.
//
// Until the owner accepts it (show()), nothing of it is on screen and its first navigation
// is held, so an address that turns out to be a tab for the browser is never fetched here.
// Once shown, the flow goes where the provider takes it; it gets no downloads, no
// permissions, no notifications, no page script and no channel to the client; a password
// dialog only for its own main-frame load, from that load's origin. It is the popup view's
// one owner: every question the engine asks about it is answered here. UI thread only.
class SignInPopup final {
 public:
  struct Hooks {
    // The engine asks to show the window: whether the request gave window features, and
    // whether the document that opened it is a top document (a frame's popup is not).
    std::function<void(bool features, bool openerIsTop)> readyToShow;
    // Its page called window.close(), or the user closed the window. The owner deletes the
    // popup later, never from inside this call.
    std::function<void(const SignInPopup&)> closed;
    // An address for the default browser.
    std::function<void(const std::string& url)> toBrowser;
    // Before it is accepted: the page asked it to load a web address (held until show()).
    std::function<void(const SignInPopup&, const std::string& url)> addressAsked;
  };

  SignInPopup(WebKitWebView* opener, std::string target, Hooks hooks);
  SignInPopup(const SignInPopup&) = delete;
  SignInPopup& operator=(const SignInPopup&) = delete;
  SignInPopup(SignInPopup&&) = delete;
  SignInPopup& operator=(SignInPopup&&) = delete;
  ~SignInPopup();

  // The view for the engine's "create" answer.
  WebKitWebView* view() const noexcept { return view_.get(); }
  const std::string& target() const noexcept { return target_; }
  // The last web address asked for while held; empty when none was.
  const std::string& heldAddress() const noexcept { return heldAddress_; }
  // Accepted: the window shows above parent and the held navigation goes on.
  void show(GtkWindow* parent);
  // Brings the shown window forward.
  void present();

 private:
  static void onOpenerChecked(GObject* view, GAsyncResult* result, gpointer data) noexcept;

  void readyToShow();
  GtkWidget* create(WebKitNavigationAction* action);
  gboolean decide(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
  void applyNavigation(WebKitNavigationPolicyDecision* decision);
  void updateTitle();
  // True: the engine's password dialog, with nothing remembered; otherwise cancelled.
  bool authenticate(WebKitAuthenticationRequest* request);
  void closedOnce();

  WebKitWebView* const opener_;  // the main view, which outlives its popups
  const std::string target_;
  const Hooks hooks_;
  GObjectPtr<WebKitWebView> view_;
  GObjectPtr<WebKitUserContentManager> contentManager_;
  GtkWidget* window_ = nullptr;  // made by show(); owned by GTK's list of toplevels
  bool accepted_ = false;
  bool provisional_ = false;  // the popup's next document is on its way
  bool closed_ = false;
  // Navigations asked for before the popup was accepted.
  std::vector<GObjectPtr<WebKitPolicyDecision>> held_;
  std::string heldAddress_;
  GObjectPtr<GCancellable> openerCheck_;
  std::vector<SignalConnection> signals_;
};

}  // namespace kv::desktop::gtk
