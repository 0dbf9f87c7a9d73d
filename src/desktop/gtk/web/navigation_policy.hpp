#pragma once
#include <webkit2/webkit2.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "desktop/gtk/glib/glib_ptr.hpp"
#include "desktop/gtk/glib/signal.hpp"
#include "rules/downloads.hpp"
#include "rules/navigation_policy.hpp"

namespace kv::desktop::gtk {

// Applies the client's rules for navigations, new windows and downloads (kv::rules'
// navigation_policy) to one web view: gathers the facts from WebKit's policy decisions and load
// events, and carries out the answer. UI thread only.
//
// WebKit does not say which frame a navigation action is for. So each navigation's facts (the
// user's action, the client's own load, the page shown) go ahead to the client's web-process
// extension, the request guard, which judges the main frame's requests, redirects included,
// before they are sent, and tells the window of each it stopped. Where no guard runs, the
// same rule is applied where WebKit names the main frame: at the response of its main
// resource (before anything of it is shown) and at its failure (an unreachable host), where
// the error page would otherwise take the window. A main-frame document that is no web page
// (about:blank, data:) is replaced by the page shown before.
class NavigationPolicy final {
 public:
  struct Actions {
    // An address for the default browser, to go the way of "kv:open:" messages.
    std::function<void(const std::string& url)> toBrowser;
    // A new window on the site: the main window loads it.
    std::function<void(const std::string& url)> loadHere;
    // A response is to become a download: true when it may (its facts but the site's).
    std::function<bool(const kv::rules::DownloadFacts& facts)> expectDownload;
    // Whether the main frame may go to target as a step of a sign-in through a provider on
    // the user's sign-in list (from the site to it, between providers, back to the site).
    std::function<bool(const std::string& target)> isSignInStep;
  };

  // siteAddress: the window's first address, whose origin is the site's.
  NavigationPolicy(std::string siteAddress, Actions actions);
  NavigationPolicy(const NavigationPolicy&) = delete;
  NavigationPolicy& operator=(const NavigationPolicy&) = delete;

  // The client itself is about to load uri into the view; withSound: the user picked the page
  // to watch, so its media may start with sound (kv::rules::decideAutoplay says where).
  void clientLoads(const std::string& uri, bool withSound = false) {
    clientUri_ = uri;
    clientSound_ = withSound;
  }
  // From the view's load-changed signal, before anything else looks at the event.
  void loadChanged(WebKitWebView* view, WebKitLoadEvent event);
  // The view's decide-policy signal; TRUE when handled.
  gboolean decide(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
  // The view it decides for: it tells the view's request guard each navigation's facts and
  // listens for the guard's word.
  void attach(WebKitWebView* view);

  // The host of the page the view shows now: empty before the first page commits.
  const std::string& pageHost() const noexcept { return pageHost_; }
  // Whether the page shown now is of the site's origin.
  bool pageOnSite() const noexcept { return page_ && *page_ == site_; }
  // From the view's load-failed: true when the failed load of failingUri is one the rules keep
  // out of the window (sent to the browser where they say so), so no error page may replace
  // the page shown now.
  bool refusedFailure(const std::string& failingUri);

 private:
  gboolean decideNavigation(WebKitNavigationPolicyDecision* decision);
  gboolean decideNewWindow(WebKitNavigationPolicyDecision* decision);
  gboolean decideResponse(WebKitResponsePolicyDecision* decision);
  // The view's user-message-received: true when the message was the request guard's.
  bool guardMessage(WebKitUserMessage* message);

  // The answer for the main frame; toBrowser is carried out here.
  kv::rules::Navigation judgeMainFrame(const std::string& target);
  void apply(const std::string& target, kv::rules::Navigation answer, const char* reason);

  // A navigation action's facts, kept for the main frame's later judgement.
  struct Asked {
    std::string target;
    bool post = false;
    bool userAction = false;
  };
  const Asked* asked(const std::string& target) const;
  bool isSignInStep(const std::string& target) const;

  const std::string siteAddress_;
  const kv::rules::Origin site_;
  const Actions actions_;
  std::deque<Asked> asked_;  // the latest navigation actions (any frame; a few kept)
  std::optional<kv::rules::Origin> page_;
  std::string pageHost_;
  std::string pageUri_;            // the last web page the main frame showed
  std::string clientUri_;          // the client's load not yet started
  bool clientSound_ = false;       // ... may start its media with sound
  std::string lastStart_;          // the latest navigation action that was no redirect
  std::string loadStart_;          // where the main frame's load under way began
  std::string stopped_;            // the main frame's request the guard stopped last
  bool loadByClient_ = false;      // the main frame's load under way is the client's
  bool redirected_ = false;        // ... and has followed an HTTP redirect
  bool refusedLoad_ = false;       // ... and the rules refused it
  WebKitWebView* view_ = nullptr;  // borrowed: the window's view outlives this
  SignalConnection userMessages_;
  GObjectPtr<WebKitWebsitePolicies> withSound_;  // made for the first load picked with sound
};

}  // namespace kv::desktop::gtk
