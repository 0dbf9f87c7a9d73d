#define G_LOG_DOMAIN "kv-web-navigation-policy"
#include "desktop/gtk/web/navigation_policy.hpp"

#include <libsoup/soup.h>

#include <algorithm>
#include <string_view>

#include "rules/downloads.hpp"
#include "rules/navigation_policy.hpp"

namespace kv::desktop::gtk {

namespace {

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

// For the debug log: the target's host, never its path or query.
std::string hostOf(const std::string& target) {
  const std::string host = kv::rules::hostWithPort(target);
  return host.empty() ? "(no host)" : host;
}

const char* answerText(kv::rules::Navigation answer) {
  switch (answer) {
    case kv::rules::Navigation::allow:
      return "allowed";
    case kv::rules::Navigation::toBrowser:
      return "handed to the browser";
    case kv::rules::Navigation::refuse:
      return "refused";
  }
  return "?";
}

}  // namespace

void NavigationPolicy::loadChanged(WebKitWebView* view, WebKitLoadEvent event) {
  const gchar* uri = webkit_web_view_get_uri(view);
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      loadByClient_ = !clientUri_.empty();
      clientUri_.clear();
      redirected_ = false;
      refusedLoad_ = false;
      break;
    case WEBKIT_LOAD_REDIRECTED:
      redirected_ = true;
      break;
    case WEBKIT_LOAD_COMMITTED:
      pageHost_ = kv::rules::hostWithPort(uri ? uri : "");
      break;
    case WEBKIT_LOAD_FINISHED:
      break;
  }
}

kv::rules::Navigation NavigationPolicy::judgeMainFrame(const std::string& target, bool post) {
  const kv::rules::NavigationFacts facts{.siteHost = siteHost_,
                                         .pageHost = pageHost_,
                                         .target = target,
                                         .frame = kv::rules::Frame::main,
                                         .redirect = redirected_,
                                         .post = post,
                                         .byClient = loadByClient_};
  kv::rules::Navigation answer = kv::rules::decideNavigation(facts);
  const bool signInStep = answer != kv::rules::Navigation::allow && actions_.isSignInStep &&
                          actions_.isSignInStep(target);
  if (signInStep) answer = kv::rules::Navigation::allow;
  g_debug("navigation %s: main frame to %s%s%s%s%s", answerText(answer), hostOf(target).c_str(),
          redirected_ ? ", redirected" : "", post ? ", a form post" : "",
          loadByClient_ ? ", the client's own load" : "",
          signInStep ? ", a sign-in step through a provider on the sign-in list" : "");
  if (answer == kv::rules::Navigation::toBrowser && actions_.toBrowser) actions_.toBrowser(target);
  return answer;
}

bool NavigationPolicy::refusedFailure(const std::string& failingUri) {
  if (refusedLoad_) return true;  // judged at its response already
  const bool post = std::find(posts_.begin(), posts_.end(), failingUri) != posts_.end();
  refusedLoad_ = judgeMainFrame(failingUri, post) != kv::rules::Navigation::allow;
  return refusedLoad_;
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
  const std::string target = uriOf(webkit_navigation_action_get_request(action));
  if (isPost(webkit_navigation_action_get_request(action))) {
    posts_.push_back(target);
    if (posts_.size() > 8) posts_.pop_front();
  }
  // Judged as a child frame's: the main frame's host rules wait until WebKit names its frame.
  const kv::rules::NavigationFacts facts{.siteHost = siteHost_,
                                         .pageHost = pageHost_,
                                         .target = target,
                                         .frame = kv::rules::Frame::child,
                                         .byClient = !clientUri_.empty() && target == clientUri_};
  if (kv::rules::decideNavigation(facts) == kv::rules::Navigation::allow) return FALSE;
  g_debug("navigation refused: to %s, an address no frame may load", hostOf(target).c_str());
  webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
  return TRUE;
}

gboolean NavigationPolicy::decideNewWindow(WebKitNavigationPolicyDecision* decision) {
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(decision);
  const std::string target = uriOf(webkit_navigation_action_get_request(action));
  // The client has one window: WebKit never makes another.
  webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
  const kv::rules::NewWindow answer = kv::rules::decideNewWindow(siteHost_, target);
  g_debug("new window %s: to %s",
          answer == kv::rules::NewWindow::mainWindow  ? "loaded in the main window"
          : answer == kv::rules::NewWindow::toBrowser ? "handed to the browser"
                                                      : "refused",
          hostOf(target).c_str());
  switch (answer) {
    case kv::rules::NewWindow::mainWindow:
      if (actions_.loadHere) actions_.loadHere(target);
      break;
    case kv::rules::NewWindow::toBrowser:
      if (actions_.toBrowser) actions_.toBrowser(target);
      break;
    case kv::rules::NewWindow::refuse:
      break;
  }
  return TRUE;
}

gboolean NavigationPolicy::decideResponse(WebKitResponsePolicyDecision* decision) {
  WebKitURIRequest* request = webkit_response_policy_decision_get_request(decision);
  const std::string target = uriOf(request);
  const bool mainFrame = webkit_response_policy_decision_is_main_frame_main_resource(decision);
  const auto frame = mainFrame ? kv::rules::Frame::main : kv::rules::Frame::child;
  if (mainFrame && judgeMainFrame(target, isPost(request)) != kv::rules::Navigation::allow) {
    refusedLoad_ = true;
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    return TRUE;
  }
  if (!isDownload(decision)) return FALSE;  // WebKit shows it
  const kv::rules::DownloadFacts facts{
      .siteHost = siteHost_, .pageHost = pageHost_, .frame = frame};
  const bool save = kv::rules::decideDownload(facts) == kv::rules::Download::save;
  g_debug("download %s: from %s in the %s frame", save ? "allowed" : "refused",
          hostOf(target).c_str(), mainFrame ? "main" : "a child");
  if (save) {
    if (actions_.expectDownload) actions_.expectDownload(target);
    webkit_policy_decision_download(WEBKIT_POLICY_DECISION(decision));
  } else {
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
  }
  return TRUE;
}

}  // namespace kv::desktop::gtk
