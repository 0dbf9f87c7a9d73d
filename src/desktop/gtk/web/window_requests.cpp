// Decides what becomes of the new windows a page asks for. create() answers the engine with an
// unshown popup held in pending_; once that is ready, settle() asks the rules again with the full
// facts. The window then moves to popup_ and is shown, to blank_ to wait for an address, or to
// retired_. Popups report back through hooks while their own code is still running, so retire()
// leaves their deletion to an idle callback.
#define G_LOG_DOMAIN "kv-web-window-requests"
#include "desktop/gtk/web/window_requests.hpp"

#include "desktop/gtk/glib/signal.hpp"
#include "rules/new_windows.hpp"

namespace kv::desktop::gtk {

namespace {

// Gives the log the origin alone, which keeps the path and query of an address out of it.
std::string originTextOf(std::string_view address) {
  const auto origin = kv::rules::originOf(address);
  return origin ? origin->text() : "(no origin)";
}

}  // namespace

WindowRequests::WindowRequests(kv::rules::Origin site, WebKitWebView* view, GtkWindow* window,
                               Actions actions)
    : site_(std::move(site)), view_(view), window_(window), actions_(std::move(actions)) {
  createSignal_ =
      connect(view, "create", [this](WebKitWebView*, WebKitNavigationAction* action) -> GtkWidget* {
        return create(action);
      });
}

WindowRequests::~WindowRequests() {
  // The signal handler and the idle callback both use this object, so they are cut off first. The
  // popups' hooks use it too, so the popups go while the other members still exist.
  createSignal_.disconnect();
  retireSource_.reset();
  retired_.clear();
  pending_.reset();
  blank_.reset();
  popup_.reset();
}

GtkWidget* WindowRequests::create(WebKitNavigationAction* action) {
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const gchar* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  // A request without an address becomes an empty target, which the rules get to judge like any
  // other.
  const std::string target = uri ? uri : "";
  const bool userAction = webkit_navigation_action_is_user_gesture(action) != FALSE;
  // Whether it is a popup, and who asked, is known only once the view is made.
  const kv::rules::WindowRequestFacts facts{.site = site_,
                                            .target = target,
                                            .userAction = userAction,
                                            .features = std::nullopt,
                                            .fromSiteMainFrame = std::nullopt,
                                            .popupOpen = popup_ != nullptr};
  switch (kv::rules::decideWindowRequest(facts)) {
    case kv::rules::WindowRequest::askAgain:
    case kv::rules::WindowRequest::waitForAddress:
      // There is one pending_ slot, and pendingUserAction_ describes its occupant; a second
      // request meanwhile gets null, which tells the engine that no window opens.
      if (pending_) {
        g_debug("new window refused: another is being opened");
        return nullptr;
      }
      // The navigation action is at hand only in this call, so its user gesture is kept for
      // pendingReady().
      pendingUserAction_ = userAction;
      pending_ = std::make_unique<SignInPopup>(
          view_, target,
          SignInPopup::Hooks{
              .readyToShow = [this](bool features,
                                    bool openerIsTop) { pendingReady(features, openerIsTop); },
              .closed = [this](const SignInPopup& popup) { closed(popup); },
              .toBrowser = actions_.toBrowser,
              .addressAsked = [this](const SignInPopup& popup,
                                     const std::string& url) { addressAsked(popup, url); }});
      return GTK_WIDGET(pending_->view());
    case kv::rules::WindowRequest::refuse:
      g_debug("new window refused: %s", userAction ? "not a web address" : "no user action");
      return nullptr;
    case kv::rules::WindowRequest::siteWindow:
    case kv::rules::WindowRequest::toBrowser:
    case kv::rules::WindowRequest::signInPopup:
    case kv::rules::WindowRequest::raisePopup:
      break;  // these need the facts of a made view
  }
  return nullptr;
}

void WindowRequests::pendingReady(bool features, bool openerIsTop) {
  if (!pending_) return;
  const gchar* page = webkit_web_view_get_uri(view_);
  // Both must hold: a popup opened by a frame is not the site's, even while the main view shows
  // the site.
  const bool fromSite = openerIsTop && kv::rules::isOfOrigin(page ? page : "", site_);
  // Read before the move: within the call's argument list pending_ could already be empty.
  const std::string target = pending_->target();
  settle(std::move(pending_), target, features, fromSite, pendingUserAction_);
}

void WindowRequests::addressAsked(const SignInPopup& popup, const std::string& url) {
  // An address asked for while the popup is still in pending_ is passed over here; settle() picks
  // it up from heldAddress() if the window has to wait.
  if (!blank_ || blank_.get() != &popup) return;
  // The address arrives without the facts of the opening, so those settle() stored with the blank
  // window are used.
  settle(std::move(blank_), url, blankFeatures_, blankFromSite_, true);
}

void WindowRequests::settle(std::unique_ptr<SignInPopup> window, const std::string& target,
                            bool features, bool fromSite, bool userAction) {
  const kv::rules::WindowRequestFacts facts{.site = site_,
                                            .target = target,
                                            .userAction = userAction,
                                            .features = features,
                                            .fromSiteMainFrame = fromSite,
                                            .popupOpen = popup_ != nullptr};
  switch (kv::rules::decideWindowRequest(facts)) {
    case kv::rules::WindowRequest::signInPopup:
      g_debug("new window opened as the sign-in popup: %s", originTextOf(target).c_str());
      // Stored before show(), so that a close reported from then on finds the popup in popup_.
      popup_ = std::move(window);
      // From now on its end is the popup's.
      popup_->show(window_);
      return;
    case kv::rules::WindowRequest::waitForAddress:
      g_debug("new window waits, empty, for the page to give it an address");
      retire(std::move(blank_));  // one at a time: the page's older object sees it closed
      blank_ = std::move(window);
      blankFeatures_ = features;
      blankFromSite_ = fromSite;
      // The page may have given the address before the window was ready.
      if (!blank_->heldAddress().empty()) addressAsked(*blank_, blank_->heldAddress());
      return;
    case kv::rules::WindowRequest::siteWindow:
      g_debug("new window opened as a window of the site: %s", originTextOf(target).c_str());
      if (actions_.openSiteWindow) actions_.openSiteWindow(target);
      break;
    case kv::rules::WindowRequest::raisePopup:
      g_debug("new window refused: the sign-in popup is open already");
      if (popup_) popup_->present();
      break;
    case kv::rules::WindowRequest::toBrowser:
      g_debug("new window handed to the browser: %s (%s)", originTextOf(target).c_str(),
              features ? "a popup not from the site's page" : "a tab off the site");
      if (actions_.toBrowser) actions_.toBrowser(target);
      break;
    // With every fact filled in there is nothing more to ask, so askAgain ends as a refusal.
    case kv::rules::WindowRequest::askAgain:
    case kv::rules::WindowRequest::refuse:
      g_debug("new window refused: %s", originTextOf(target).c_str());
      break;
  }
  // These outcomes do not use the view made for the engine: it is dropped without show(), so its
  // held navigation does not go on here.
  retire(std::move(window));
}

void WindowRequests::closed(const SignInPopup& popup) {
  // Matched by identity; a popup already in retired_ matches none of the three and simply waits
  // for the idle callback.
  if (pending_.get() == &popup) retire(std::move(pending_));
  if (blank_.get() == &popup) retire(std::move(blank_));
  if (popup_.get() == &popup) retire(std::move(popup_));
}

void WindowRequests::retire(std::unique_ptr<SignInPopup> popup) {
  if (!popup) return;
  retired_.push_back(std::move(popup));
  // One idle run clears the whole list: two popups retired before it runs share a single source.
  if (retireScheduled_) return;
  retireScheduled_ = true;
  retireSource_ = SourceId(g_idle_add(
      +[](gpointer self) noexcept -> gboolean {
        auto* requests = static_cast<WindowRequests*>(self);
        // Returning G_SOURCE_REMOVE ends the source, so its id is given up here rather than
        // removed a second time later.
        requests->retireSource_.release();
        requests->retireScheduled_ = false;
        requests->retired_.clear();
        return G_SOURCE_REMOVE;
      },
      this));
}

}  // namespace kv::desktop::gtk
