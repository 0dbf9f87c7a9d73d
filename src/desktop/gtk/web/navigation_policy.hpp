#pragma once
#include <webkit2/webkit2.h>

#include <deque>
#include <functional>
#include <string>

#include "rules/navigation_policy.hpp"

namespace kv::desktop::gtk {

// Applies the client's rules for navigations, new windows and downloads (kv::rules'
// navigation_policy) to one web view: gathers the facts from WebKit's policy decisions and load
// events, and carries out the answer. UI thread only.
//
// WebKit says neither which frame a navigation action is for nor, for a page's own
// navigation, where the main frame is going when its load starts. So the host rules for the
// main frame are applied where WebKit names the main frame and its address: at the response
// of its main resource (before anything of it is shown), and at its failure (an unreachable
// host), where the error page would otherwise take the window. At the navigation action only
// the internal page origin is judged, and POSTs are noted for the later judgement.
class NavigationPolicy final {
 public:
  struct Actions {
    // An address for the default browser, to go the way of "kv:open:" messages.
    std::function<void(const std::string& url)> toBrowser;
    // A new window on the site: the main window loads it.
    std::function<void(const std::string& url)> loadHere;
    // A download the rules allow is about to start from this request.
    std::function<void(const std::string& uri)> expectDownload;
    // Whether the main frame may go to target as a step of a sign-in through a provider on
    // the user's sign-in list (from the site to it, between providers, back to the site).
    std::function<bool(const std::string& target)> isSignInStep;
  };

  NavigationPolicy(std::string siteHost, Actions actions)
      : siteHost_(std::move(siteHost)), actions_(std::move(actions)) {}
  NavigationPolicy(const NavigationPolicy&) = delete;
  NavigationPolicy& operator=(const NavigationPolicy&) = delete;

  // The client itself is about to load uri into the view.
  void clientLoads(const std::string& uri) { clientUri_ = uri; }
  // From the view's load-changed signal, before anything else looks at the event.
  void loadChanged(WebKitWebView* view, WebKitLoadEvent event);
  // The view's decide-policy signal; TRUE when handled.
  gboolean decide(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);

  // The host of the page the view shows now: empty before the first page commits.
  const std::string& pageHost() const noexcept { return pageHost_; }
  const std::string& siteHost() const noexcept { return siteHost_; }
  // From the view's load-failed: true when the failed load of failingUri is one the rules keep
  // out of the window (sent to the browser where they say so), so no error page may replace
  // the page shown now.
  bool refusedFailure(const std::string& failingUri);

 private:
  gboolean decideNavigation(WebKitNavigationPolicyDecision* decision);
  gboolean decideNewWindow(WebKitNavigationPolicyDecision* decision);
  gboolean decideResponse(WebKitResponsePolicyDecision* decision);

  // The answer for the main frame; toBrowser is carried out here.
  kv::rules::Navigation judgeMainFrame(const std::string& target, bool post);

  const std::string siteHost_;
  const Actions actions_;
  // The latest navigation actions' targets that are POSTs (any frame; a few kept).
  std::deque<std::string> posts_;
  std::string pageHost_;
  std::string clientUri_;      // the client's load not yet started
  bool loadByClient_ = false;  // the main frame's load under way is the client's
  bool redirected_ = false;    // ... and has followed an HTTP redirect
  bool refusedLoad_ = false;   // ... and the rules refused it
};

}  // namespace kv::desktop::gtk
