// Runs a popup's web view from before anyone has agreed to show it until it closes. Until show()
// is called the view has no window and its navigations are held undecided, while the owner hears
// the addresses asked for and, once WebKit is ready to show the popup, whether it names a size and
// whether a main frame opened it. show() builds the window and then decides what was held; later
// navigations are decided at once. Dropping the popup unshown refuses everything held. New windows
// asked for by the popup go to the browser or nowhere.
#define G_LOG_DOMAIN "kv-web-sign-in-popup"
#include "desktop/gtk/web/sign_in_popup.hpp"

#include <algorithm>

#include "desktop/gtk/glib/caught.hpp"
#include "desktop/gtk/glib/signal.hpp"

#include "rules/authentication.hpp"
#include "rules/new_windows.hpp"
#include "rules/origin.hpp"

namespace kv::desktop::gtk {

namespace {

// A size for a popup that names none, and the bounds of one that does.
constexpr int kDefaultWidth = 480;
constexpr int kDefaultHeight = 640;
// The bounds hold for each side by itself: a popup asking for 200 x 1600 opens at 320 x 1000.
constexpr int kMinSide = 320;
constexpr int kMaxSide = 1000;

// Run in a world of its own on the popup's first (empty) document. window.opener is the
// frame that called window.open; it is its own top when it is a main frame.
constexpr char kOpenerIsTop[] = "window.opener !== null && window.opener === window.opener.top";
constexpr char kOpenerWorld[] = "kv-popup-opener";

// A missing request or address becomes the empty string, so callers can pass the result straight
// to the rules.
std::string uriOf(WebKitURIRequest* request) {
  const gchar* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  return uri ? uri : "";
}

std::string originTextOf(std::string_view address) {
  const auto origin = kv::rules::originOf(address);
  return origin ? origin->text() : "(no origin)";
}

// The request's size against the opener's window, whose size a window without one gets.
bool hasWindowFeatures(WebKitWindowProperties* properties, WebKitWebView* opener) {
  // Stays all zero unless the properties fill it in; the opener's size is read only when its view
  // sits in a real window, since gtk_widget_get_toplevel can return a widget that is not one.
  GdkRectangle geometry{};
  webkit_window_properties_get_geometry(properties, &geometry);
  kv::rules::Size openerSize;
  GtkWidget* toplevel = opener ? gtk_widget_get_toplevel(GTK_WIDGET(opener)) : nullptr;
  if (toplevel && GTK_IS_WINDOW(toplevel))
    gtk_window_get_size(GTK_WINDOW(toplevel), &openerSize.width, &openerSize.height);
  return kv::rules::namesWindowSize({geometry.width, geometry.height}, openerSize);
}

// What the script's answer needs after the popup may be gone: its own reference to the
// cancellable, and its own copy of the hook. The callback reads these and never the popup.
struct OpenerCheck {
  GObjectPtr<GCancellable> cancellable;
  bool features;
  std::function<void(bool, bool)> answer;
};

}  // namespace

// The view is made related to the opener's, which WebKit requires of a view returned for a new
// window, and shares its settings. Handlers are connected here, before the view is handed to
// anyone, so the popup's first navigation is already held.
SignInPopup::SignInPopup(WebKitWebView* opener, std::string target, Hooks hooks)
    : opener_(opener), target_(std::move(target)), hooks_(std::move(hooks)) {
  // A content manager of its own: the client's channel is not registered in the popup.
  contentManager_.reset(webkit_user_content_manager_new());
  auto* view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", opener, "settings",
                                   webkit_web_view_get_settings(opener), "user-content-manager",
                                   contentManager_.get(), nullptr));
  // A new widget's reference is floating; sinking it makes the popup an owner, so the view lives
  // without a window and also outlasts the window's destruction.
  view_.reset(WEBKIT_WEB_VIEW(g_object_ref_sink(view)));
  signals_.push_back(connect(view, "ready-to-show", [this](WebKitWebView*) { readyToShow(); }));
  signals_.push_back(connect(view, "close", [this](WebKitWebView*) { closedOnce(); }));
  signals_.push_back(connect(view, "decide-policy",
                             [this](WebKitWebView*, WebKitPolicyDecision* decision,
                                    WebKitPolicyDecisionType type) -> gboolean {
                               // An exception must not unwind through GLib's C frames, so it ends
                               // here.
                               try {
                                 return decide(decision, type);
                               } catch (...) {
                                 logCaught(G_LOG_DOMAIN, "deciding a popup's navigation");
                               }
                               // Whatever went wrong, nothing goes ahead undecided.
                               webkit_policy_decision_ignore(decision);
                               return TRUE;
                             }));
  signals_.push_back(
      connect(view, "create", [this](WebKitWebView*, WebKitNavigationAction* action) -> GtkWidget* {
        return create(action);
      }));
  signals_.push_back(
      connect(view, "notify::uri", [this](WebKitWebView*, GParamSpec*) { updateTitle(); }));
  // Permissions, notifications and full screen: refused without a word.
  signals_.push_back(connect(view, "permission-request",
                             [](WebKitWebView*, WebKitPermissionRequest* request) -> gboolean {
                               g_debug("permission refused: the sign-in popup gets none");
                               webkit_permission_request_deny(request);
                               return TRUE;
                             }));
  signals_.push_back(
      connect(view, "show-notification", [](WebKitWebView*, WebKitNotification*) -> gboolean {
        g_debug("notification dropped: from the sign-in popup");
        return TRUE;
      }));
  // True from the start of a load, through its redirects, until it commits or finishes. Only in
  // that span does authenticate() take the view's address as that of a load under way.
  signals_.push_back(connect(view, "load-changed", [this](WebKitWebView*, WebKitLoadEvent event) {
    provisional_ = event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_REDIRECTED;
  }));
  signals_.push_back(
      connect(view, "authenticate", [this](WebKitWebView*, WebKitAuthenticationRequest* request) {
        bool allowed = false;
        try {
          allowed = authenticate(request);
        } catch (...) {
          logCaught(G_LOG_DOMAIN, "judging a popup's password request");
        }
        if (!allowed) webkit_authentication_request_cancel(request);
        // TRUE tells WebKit the request was dealt with here; FALSE, for an allowed one, leaves it
        // to WebKit's own password dialog.
        return gboolean(!allowed);
      }));
  signals_.push_back(connect(view, "enter-fullscreen", [](WebKitWebView*) -> gboolean {
    g_debug("full screen refused: the sign-in popup gets none");
    return TRUE;
  }));
}

SignInPopup::~SignInPopup() {
  // Cancelling comes first: the script's callback may still run later, and the cancelled state is
  // what makes it return without calling the owner.
  if (openerCheck_) g_cancellable_cancel(openerCheck_.get());
  // Disconnected before the widgets are destroyed, or the window's destroy handler would call
  // closedOnce() on a popup already being taken down.
  signals_.clear();
  // Whatever was held never leaves the client.
  for (auto& decision : held_) webkit_policy_decision_ignore(decision.get());
  held_.clear();
  // Destroying the window takes the view inside it along; a popup never shown, or whose window is
  // already gone, has only the view to destroy.
  if (window_) {
    gtk_widget_destroy(window_);
  } else if (view_) {
    gtk_widget_destroy(GTK_WIDGET(view_.get()));
  }
}

void SignInPopup::show(GtkWindow* parent) {
  // Accepting happens once; a second call neither builds another window nor replays decisions. The
  // flag is set before anything else, so a navigation arriving from here on is decided directly
  // instead of joining the held list.
  if (accepted_) return;
  accepted_ = true;
  WebKitWindowProperties* properties = webkit_web_view_get_window_properties(view_.get());
  GdkRectangle geometry{};
  webkit_window_properties_get_geometry(properties, &geometry);
  // A side of zero or less means the page named none and gets the default, not the minimum.
  const int width =
      geometry.width > 0 ? std::clamp(geometry.width, kMinSide, kMaxSide) : kDefaultWidth;
  const int height =
      geometry.height > 0 ? std::clamp(geometry.height, kMinSide, kMaxSide) : kDefaultHeight;

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  auto* window = GTK_WINDOW(window_);
  gtk_window_set_role(window, "sign-in");
  gtk_window_set_default_size(window, width, height);
  if (parent) {
    gtk_window_set_transient_for(window, parent);
    gtk_window_set_destroy_with_parent(window, TRUE);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER_ON_PARENT);
    if (GdkPixbuf* icon = gtk_window_get_icon(parent)) gtk_window_set_icon(window, icon);
  }
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_.get()));
  updateTitle();
  // The pointer is cleared before the owner is told, so an owner that deletes the popup in its
  // hook does not destroy the window a second time.
  signals_.push_back(connect(window_, "destroy", [this](GtkWidget*) {
    window_ = nullptr;
    closedOnce();
  }));
  gtk_widget_show_all(window_);
  gtk_window_present(window);

  // Decided only now, with the window in place, and in the order they were asked. The list is
  // moved out first so that the loop walks a list no handler can change.
  auto held = std::move(held_);
  held_.clear();
  for (auto& decision : held) applyNavigation(WEBKIT_NAVIGATION_POLICY_DECISION(decision.get()));
}

void SignInPopup::present() {
  if (window_) gtk_window_present(GTK_WINDOW(window_));
}

void SignInPopup::updateTitle() {
  if (!window_) return;
  const gchar* uri = webkit_web_view_get_uri(view_.get());
  // Before the view has an address with a web origin, as on an empty first document, the title
  // names the target the popup was opened for.
  auto origin = kv::rules::originOf(uri ? uri : "");
  if (!origin) origin = kv::rules::originOf(target_);
  if (!origin) return;
  // The host (with a port that is not the default) is what the user checks before signing in.
  const std::string text = origin->text();
  gtk_window_set_title(GTK_WINDOW(window_), text.substr(origin->scheme.size() + 3).c_str());
}

bool SignInPopup::authenticate(WebKitAuthenticationRequest* request) {
  std::string challenger;
  if (WebKitSecurityOrigin* origin = webkit_authentication_request_get_security_origin(request)) {
    GCharPtr text(webkit_security_origin_to_string(origin));
    challenger = text ? text.get() : "";
    webkit_security_origin_unref(origin);
  }
  // Once the load has committed the rule gets an empty address, so a challenge raised by the shown
  // page's own requests cannot pass for one from the popup's navigation.
  const gchar* loading = provisional_ ? webkit_web_view_get_uri(view_.get()) : nullptr;
  const bool allowed = kv::rules::mayAuthenticateInPopup(
      challenger, loading ? loading : "",
      webkit_authentication_request_is_for_proxy(request) != FALSE);
  if (!allowed) {
    g_debug("password request cancelled: not the sign-in popup's own load (from %s)",
            originTextOf(challenger).c_str());
    return false;
  }
  // The dialog then does not offer to remember the password.
  webkit_authentication_request_set_can_save_credentials(request, FALSE);
  return true;
}

// Both the page's close and the window's destruction lead here, and one can follow the other; the
// owner hears of the first only. The hook is the last step, since the owner may delete the popup
// in it.
void SignInPopup::closedOnce() {
  if (closed_) return;
  closed_ = true;
  if (hooks_.closed) hooks_.closed(*this);
}

// Settles one decision, fresh or held, by the address and user gesture recorded in it; each path
// ends in use or ignore, because WebKit keeps the navigation waiting until one of them is called.
void SignInPopup::applyNavigation(WebKitNavigationPolicyDecision* decision) {
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(decision);
  const std::string target = uriOf(webkit_navigation_action_get_request(action));
  const auto answer = kv::rules::decidePopupNavigation(
      target, false, webkit_navigation_action_is_user_gesture(action) != FALSE);
  if (answer == kv::rules::PopupNavigation::stay) {
    webkit_policy_decision_use(WEBKIT_POLICY_DECISION(decision));
    return;
  }
  g_debug("sign-in popup navigation refused: not a web address");
  webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
}

gboolean SignInPopup::decide(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
      if (!accepted_) {
        // Keeping a reference and returning TRUE lets the decision be made later, in show() or the
        // destructor. An address without a web origin, such as about:blank, is held too but not
        // reported to the owner.
        held_.push_back(retain(decision));
        const std::string target = uriOf(webkit_navigation_action_get_request(
            webkit_navigation_policy_decision_get_navigation_action(
                WEBKIT_NAVIGATION_POLICY_DECISION(decision))));
        if (kv::rules::originOf(target)) {
          heldAddress_ = target;
          // The owner may accept or end the popup from here: nothing of it is used after.
          if (hooks_.addressAsked) hooks_.addressAsked(*this, target);
        }
        return TRUE;
      }
      applyNavigation(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      // Called for its hand-over to the browser alone. The decision is then ignored, so WebKit
      // does not go on to emit create for the same window and the address is handed over once.
      create(action);
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
      // The popup saves nothing: what the view cannot show is not fetched further.
      if (!webkit_response_policy_decision_is_mime_type_supported(
              WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
        g_debug("sign-in popup download refused: the popup saves nothing");
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      // FALSE leaves a type the view can show to WebKit's default handling.
      return FALSE;
  }
  return FALSE;
}

void SignInPopup::readyToShow() {
  // The cancellable doubles as the mark that the check has begun, so a repeated signal does not
  // ask the owner twice; a popup already accepted needs no check.
  if (openerCheck_ || accepted_) return;
  const bool features =
      hasWindowFeatures(webkit_web_view_get_window_properties(view_.get()), opener_);
  openerCheck_.reset(g_cancellable_new());
  // Freed by onOpenerChecked, which GIO's asynchronous pattern calls once, after a cancellation
  // too.
  auto* check = new OpenerCheck{retain(openerCheck_.get()), features, hooks_.readyToShow};
  webkit_web_view_evaluate_javascript(view_.get(), kOpenerIsTop, -1, kOpenerWorld, nullptr,
                                      openerCheck_.get(), onOpenerChecked, check);
}

void SignInPopup::onOpenerChecked(GObject* view, GAsyncResult* result, gpointer data) noexcept {
  std::unique_ptr<OpenerCheck> check(static_cast<OpenerCheck*>(data));
  GErrorHolder error;
  GObjectPtr<JSCValue> value(
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, error.out()));
  // Cancelled: the popup is gone.
  if (g_cancellable_is_cancelled(check->cancellable.get())) return;
  // A check that cannot run counts as a frame's popup: it goes to the browser.
  const bool openerIsTop =
      value && jsc_value_is_boolean(value.get()) && jsc_value_to_boolean(value.get()) != FALSE;
  try {
    if (check->answer) check->answer(check->features, openerIsTop);
  } catch (...) {
    logCaught(G_LOG_DOMAIN, "judging a new window");
  }
}

// Reached from the view's create signal and from decide(). The address goes to the browser only
// when the rule says so, judging it as a new window with or without a user gesture, and the owner
// has given a hook for it.
GtkWidget* SignInPopup::create(WebKitNavigationAction* action) {
  const std::string target = uriOf(webkit_navigation_action_get_request(action));
  const auto answer = kv::rules::decidePopupNavigation(
      target, true, webkit_navigation_action_is_user_gesture(action) != FALSE);
  if (answer == kv::rules::PopupNavigation::toBrowser && hooks_.toBrowser) {
    g_debug("new window handed to the browser: %s, asked for by the sign-in popup",
            originTextOf(target).c_str());
    hooks_.toBrowser(target);
  } else {
    g_debug(
        "new window refused: asked for by the sign-in popup without a user action or "
        "for no web address");
  }
  return nullptr;  // the popup never opens windows of its own
}

}  // namespace kv::desktop::gtk
