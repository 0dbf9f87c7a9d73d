#define G_LOG_DOMAIN "kv-web-navigation-policy"
#include "desktop/gtk/web/navigation_policy.hpp"

#include <libsoup/soup.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "desktop/gtk/web/request_guard_messages.hpp"
#include "rules/autoplay.hpp"
#include "rules/downloads.hpp"
#include "rules/internal_scheme.hpp"
#include "rules/navigation_policy.hpp"
#include "rules/origin.hpp"

namespace kv::desktop::gtk {

namespace {

namespace guard = kv::desktop::gtk::guard;

std::string uriOf(WebKitURIRequest* request) {
  const gchar* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  return uri ? uri : "";
}

bool isPost(WebKitURIRequest* request) {
  const gchar* method = webkit_uri_request_get_http_method(request);
  const std::string_view name = method ? method : "GET";
  return name != "GET" && name != "HEAD";
}

// A response WebKit would save rather than show: marked as an attachment, or of a type the
// view cannot show.
bool isDownload(WebKitResponsePolicyDecision* decision) {
  if (!webkit_response_policy_decision_is_mime_type_supported(decision)) return true;
  WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
  SoupMessageHeaders* headers = response ? webkit_uri_response_get_http_headers(response) : nullptr;
  if (!headers) return false;
  char* disposition = nullptr;
  const bool parsed =
      soup_message_headers_get_content_disposition(headers, &disposition, nullptr) != FALSE;
  const bool attachment =
      parsed && disposition && g_ascii_strcasecmp(disposition, "attachment") == 0;
  g_free(disposition);
  return attachment;
}

bool isInternal(const std::string& address) {
  const std::string prefix = std::string(kv::rules::internalScheme) + ":";
  return g_ascii_strncasecmp(address.c_str(), prefix.c_str(), prefix.size()) == 0;
}

// Whose page an address is, for the log: its origin, or only its scheme ("about:"); never its
// path or query.
std::string originText(const std::string& address) {
  const auto origin = kv::rules::originOf(address);
  if (origin) return origin->text();
  const auto colon = address.find(':');
  const bool scheme = colon != std::string::npos && colon > 0 && colon <= 32 &&
                      std::all_of(address.begin(), address.begin() + colon, [](char c) {
                        return g_ascii_isalnum(c) || c == '+' || c == '-' || c == '.';
                      });
  return scheme ? address.substr(0, colon + 1) : std::string("an address");
}

}  // namespace

NavigationPolicy::NavigationPolicy(std::string siteAddress, Actions actions)
    : siteAddress_(std::move(siteAddress)),
      site_(kv::rules::originOf(siteAddress_).value_or(kv::rules::Origin{})),
      actions_(std::move(actions)) {}

void NavigationPolicy::loadChanged(WebKitWebView* view, WebKitLoadEvent event) {
  const gchar* uri = webkit_web_view_get_uri(view);
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      loadByClient_ = !clientUri_.empty();
      clientUri_.clear();
      loadStart_ = lastStart_;
      redirected_ = false;
      refusedLoad_ = false;
      break;
    case WEBKIT_LOAD_REDIRECTED:
      redirected_ = true;
      break;
    case WEBKIT_LOAD_COMMITTED: {
      const std::string shown = uri ? uri : "";
      page_ = kv::rules::originOf(shown);
      pageHost_ = kv::rules::hostWithPort(shown);
      if (page_) {
        pageUri_ = shown;
      } else if (!loadByClient_ && !shown.empty() && !isInternal(shown)) {
        // A document of no web origin (about:blank, data:) in the main frame: the page comes
        // back. (WebKit asks no response for it, and it may come from a frame's script.)
        const std::string back = pageUri_.empty() ? siteAddress_ : pageUri_;
        g_debug("document %s refused: not a web page; %s comes back", originText(shown).c_str(),
                originText(back).c_str());
        clientLoads(back);
        webkit_web_view_load_uri(view, back.c_str());
      }
      break;
    }
    case WEBKIT_LOAD_FINISHED:
      break;
  }
}

bool NavigationPolicy::isSignInStep(const std::string& target) const {
  return actions_.isSignInStep && actions_.isSignInStep(target);
}

const NavigationPolicy::Asked* NavigationPolicy::asked(const std::string& target) const {
  for (auto it = asked_.rbegin(); it != asked_.rend(); ++it)
    if (it->target == target) return &*it;
  return nullptr;
}

void NavigationPolicy::apply(const std::string& target, kv::rules::Navigation answer,
                             const char* reason) {
  g_debug("navigation to %s %s: %s", originText(target).c_str(), kv::rules::navigationText(answer),
          reason);
  if (answer == kv::rules::Navigation::toBrowser && actions_.toBrowser) actions_.toBrowser(target);
}

kv::rules::Navigation NavigationPolicy::judgeMainFrame(const std::string& target) {
  // A redirect's chain is judged from where the main frame's load began, and so is the user's
  // action: the redirect itself has none.
  const Asked* facts = asked(redirected_ ? loadStart_ : target);
  const Asked* hop = asked(target);
  const kv::rules::NavigationFacts navigation{
      .site = site_,
      .page = page_,
      .target = target,
      .frame = kv::rules::Frame::main,
      .chainStart = redirected_ ? std::string_view(loadStart_) : std::string_view(),
      .post = hop && hop->post,
      .byClient = loadByClient_,
      .userAction = facts && facts->userAction,
      .signInStep = isSignInStep(target)};
  const auto verdict = kv::rules::judgeNavigation(navigation);
  if (verdict.answer != kv::rules::Navigation::allow) apply(target, verdict.answer, verdict.reason);
  return verdict.answer;
}

bool NavigationPolicy::refusedFailure(const std::string& failingUri) {
  if (refusedLoad_) return true;  // judged at its response already
  if (failingUri == guard::stoppedAddress || (!stopped_.empty() && failingUri == stopped_)) {
    stopped_.clear();  // judged by the guard before it was sent
    refusedLoad_ = true;
    return true;
  }
  refusedLoad_ = judgeMainFrame(failingUri) != kv::rules::Navigation::allow;
  return refusedLoad_;
}

void NavigationPolicy::attach(WebKitWebView* view) {
  view_ = view;
  userMessages_ =
      connect(view, "user-message-received", [this](WebKitWebView*, WebKitUserMessage* message) {
        return gboolean(guardMessage(message));
      });
}

bool NavigationPolicy::guardMessage(WebKitUserMessage* message) {
  if (g_strcmp0(webkit_user_message_get_name(message), guard::stoppedMessage) != 0) return false;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(guard::stoppedFormat)))
    return true;
  const char* target;
  guint32 answer;
  const char* reason;
  g_variant_get(parameters, "(&su&s)", &target, &answer, &reason);
  // The web process is the sender: it may only speak of a navigation the window let go on,
  // and its reason is shown as short plain text.
  if (!asked(target)) {
    g_debug("request guard's word ignored: a navigation the window never saw");
    return true;
  }
  std::string why(reason, std::min<std::size_t>(std::strlen(reason), 80));
  for (char& c : why)
    if (!g_ascii_isprint(c)) c = '?';
  // The guard stops; what else happens is the window's to say.
  const auto navigation = answer == static_cast<guint32>(kv::rules::Navigation::toBrowser)
                              ? kv::rules::Navigation::toBrowser
                              : kv::rules::Navigation::refuse;
  stopped_ = target;
  apply(target, navigation, why.c_str());
  return true;
}

gboolean NavigationPolicy::decide(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
      return decideNavigation(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      return decideNewWindow(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
      return decideResponse(WEBKIT_RESPONSE_POLICY_DECISION(decision));
  }
  return FALSE;
}

gboolean NavigationPolicy::decideNavigation(WebKitNavigationPolicyDecision* decision) {
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(decision);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const std::string target = uriOf(request);
  const bool byClient = !clientUri_.empty() && target == clientUri_;
  const bool userAction = webkit_navigation_action_is_user_gesture(action) != FALSE;
  const bool signInStep = isSignInStep(target);
  asked_.push_back({target, isPost(request), userAction});
  if (asked_.size() > 16) asked_.pop_front();
  if (!webkit_navigation_action_is_redirect(action)) lastStart_ = target;
  // Judged as a child frame's: the main frame's rules are the guard's, which knows the frame.
  const kv::rules::NavigationFacts facts{.site = site_,
                                         .page = page_,
                                         .target = target,
                                         .frame = kv::rules::Frame::child,
                                         .chainStart = {},
                                         .post = false,
                                         .byClient = byClient,
                                         .userAction = userAction,
                                         .signInStep = signInStep};
  const auto verdict = kv::rules::judgeNavigation(facts);
  if (verdict.answer != kv::rules::Navigation::allow) {
    g_debug("navigation to %s %s: %s", originText(target).c_str(),
            kv::rules::navigationText(verdict.answer), verdict.reason);
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    return TRUE;
  }
  // The one exception the list makes to the main frame's rule, said where it is known.
  if (signInStep && !byClient && kv::rules::originOf(target) != site_)
    g_debug("navigation to %s allowed: a sign-in step through a provider on the sign-in list",
            originText(target).c_str());
  // Ahead of the request: WebKit delivers this before it lets the page go on.
  if (view_) {
    webkit_web_view_send_message_to_page(
        view_,
        webkit_user_message_new(
            guard::navigationMessage,
            g_variant_new(guard::navigationFormat, target.c_str(), siteAddress_.c_str(),
                          pageUri_.c_str(), byClient, userAction, signInStep)),
        nullptr, nullptr, nullptr);
  }
  // Without policies of its own a load gets the view's: media may start, but only muted.
  const kv::rules::AutoplayFacts autoplay{
      .site = site_, .target = target, .byClient = byClient, .soundAsked = clientSound_};
  if (kv::rules::decideAutoplay(autoplay) != kv::rules::Autoplay::withSound) return FALSE;
  if (!withSound_) {
    withSound_.reset(
        webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));
  }
  g_debug("autoplay with sound: the user picked a page of %s", originText(target).c_str());
  webkit_policy_decision_use_with_policies(WEBKIT_POLICY_DECISION(decision), withSound_.get());
  return TRUE;
}

gboolean NavigationPolicy::decideNewWindow(WebKitNavigationPolicyDecision* decision) {
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(decision);
  const std::string target = uriOf(webkit_navigation_action_get_request(action));
  // The client has one window: WebKit never makes another.
  webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
  switch (kv::rules::decideNewWindow(site_, target)) {
    case kv::rules::NewWindow::mainWindow:
      if (actions_.loadHere) actions_.loadHere(target);
      break;
    case kv::rules::NewWindow::toBrowser:
      g_debug("new window for %s handed to the browser: off the site", originText(target).c_str());
      if (actions_.toBrowser) actions_.toBrowser(target);
      break;
    case kv::rules::NewWindow::refuse:
      g_debug("new window for %s refused: not a web page", originText(target).c_str());
      break;
  }
  return TRUE;
}

gboolean NavigationPolicy::decideResponse(WebKitResponsePolicyDecision* decision) {
  WebKitURIRequest* request = webkit_response_policy_decision_get_request(decision);
  const std::string target = uriOf(request);
  const bool mainFrame = webkit_response_policy_decision_is_main_frame_main_resource(decision);
  const auto frame = mainFrame ? kv::rules::Frame::main : kv::rules::Frame::child;
  if (mainFrame && judgeMainFrame(target) != kv::rules::Navigation::allow) {
    refusedLoad_ = true;
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    return TRUE;
  }
  if (!isDownload(decision)) return FALSE;  // WebKit shows it
  // Judged by its own request: its frame, the page that started it, where its chain began.
  const kv::rules::DownloadFacts facts{
      .page = pageUri_,
      .frame = frame,
      .chainStart = mainFrame ? std::string_view(loadStart_) : std::string_view(),
      .address = target};
  if (actions_.expectDownload && actions_.expectDownload(facts)) {
    webkit_policy_decision_download(WEBKIT_POLICY_DECISION(decision));
  } else {
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
  }
  return TRUE;
}

}  // namespace kv::desktop::gtk
