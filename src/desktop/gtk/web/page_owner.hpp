#pragma once
#include <webkit2/webkit2.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/gtk/glib/glib_ptr.hpp"
#include "desktop/gtk/glib/signal.hpp"
#include "desktop/gtk/web/downloads.hpp"
#include "desktop/gtk/web/page_requests.hpp"
#include "desktop/gtk/web/page_story.hpp"
#include "desktop/gtk/web/window_requests.hpp"
#include "rules/downloads.hpp"
#include "rules/failed_load.hpp"
#include "rules/navigation_policy.hpp"
#include "rules/sign_in.hpp"

namespace kv::desktop::gtk {

// The one owner of the main view's page: it keeps the main frame's story (which address it
// loads, the navigation id and facts it began with, whether it was redirected) and alone
// answers what the engine asks about the page: navigations, responses, failed loads, new
// windows (through WindowRequests, its part, which shows the sign-in popup), downloads and
// their context-menu links (through Downloads, its part), the context menu's other link
// entries, permissions, password dialogs, print and full screen (through PageRequests, its
// part, which reads the owner's story), and the page script's links. The
// rules in kv::rules decide; the owner reaches the window only through its Hooks. UI thread
// only.
//
// WebKit does not say which frame a navigation action is for. So each navigation's facts,
// with an id, go ahead to the client's web-process extension, the request guard, which judges
// the main frame's requests, redirects included, before they are sent, and tells the owner of
// each it stopped. Until the guard says it is in place, every navigation is judged by the
// main frame's rule; where it never does, that stays so and the owner warns once. The main
// frame's response (before anything of it is shown) and its failure (an unreachable host) are
// judged here again, from the story's own facts. A main-frame document that is no web page
// (about:blank, data:) is replaced by the page shown before.
class PageOwner final {
 public:
  struct Hooks {
    // An address for the default browser.
    std::function<void(const std::string& url)> openInBrowser;
    // A window of the site for a site address that a page asked to open in a new window, or
    // that the user picked to (the main window's page stays).
    std::function<void(const std::string& url)> openSiteWindow;
    // The user's sign-in list (read at the first question, not at start).
    std::function<std::vector<kv::rules::SignInHost>()> signInHosts;
    // A record for the client's log: something the user should know went wrong.
    std::function<void(const std::string& message, const std::string& reason)> warn;
    // A message of the page script that is not a link (a link is the owner's to follow).
    std::function<void(const std::string& message)> pageMessage;
    // A web page the network failed: the window's recovery page stands in for it.
    std::function<void(const std::string& failingUri, const GError* error)> showRecoveryPage;
    // How a failed main-frame load ended (kv::rules::decideFailedLoad's answer).
    std::function<void(kv::rules::FailedLoad answer)> loadFailed;
  };

  // siteAddress: the window's first address, whose origin is the site's; downloads: the
  // view's downloads, a part of the owner from now on.
  PageOwner(std::string siteAddress, std::unique_ptr<Downloads> downloads, Hooks hooks);
  PageOwner(const PageOwner&) = delete;
  PageOwner& operator=(const PageOwner&) = delete;

  ~PageOwner();

  // The view it answers for: its policy, load, context-menu and guard signals, its page's
  // requests, the page script's channel, and its web context's downloads, are connected here.
  // Before the view's first load.
  void attach(WebKitWebView* view);
  // The window the view sits in: new windows of the page are asked for from now on (a sign-in
  // popup is its child). Until windowClosed().
  void attachWindow(GtkWindow* window);
  void windowClosed();

  // The client itself loads uri into the view; withSound: the user picked the page to watch,
  // so its media may start with sound (kv::rules::decideAutoplay says where).
  void clientLoads(const std::string& uri, bool withSound = false);

  // The main frame as the owner knows it now.
  PageStory story() const;
  // The user's clicks and keys in the view.
  UserAction& userAction() noexcept { return requests_->userAction(); }

 private:
  // "Open Link" picked in the context menu: the user's own navigation in this view.
  void openLinkHere(const std::string& url);
  // From the view's load-failed: true when the failed load of failingUri is one the rules keep
  // out of the window (sent to the browser where they say so), so no error page may replace
  // the page shown now.
  bool refusedFailure(const std::string& failingUri);
  // The view's load-failed: TRUE when no engine error page is to show.
  bool loadFailed(const gchar* failingUri, const GError* error);
  void downloadStarted(WebKitDownload* download);
  // The page script's channel, which exists only in the client's own script world.
  void scriptMessage(WebKitJavascriptResult* result);
  // A link of the page that the page script handed over (the user's click): a sign-in step
  // loads here, as the user's navigation; anything else goes to the browser.
  void followLink(const std::string& url);

  void loadChanged(WebKitLoadEvent event);
  gboolean decide(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
  gboolean decideNavigation(WebKitNavigationPolicyDecision* decision);
  gboolean decideNewWindow(WebKitNavigationPolicyDecision* decision);
  gboolean decideResponse(WebKitResponsePolicyDecision* decision);
  // The view's user-message-received: true when the message was the request guard's.
  bool guardMessage(WebKitUserMessage* message);

  // The answer for the main frame; openInBrowser is carried out here.
  kv::rules::Navigation judgeMainFrame(const std::string& target);
  void apply(const std::string& target, kv::rules::Navigation answer, const char* reason);
  void load(const std::string& uri);

  // A navigation action's facts, kept until the main frame's load that it may start.
  struct Asked {
    guint64 id = 0;
    std::string target;
    bool post = false;
    bool userAction = false;
    bool byClient = false;
    bool signInStep = false;
  };
  const Asked* asked(const std::string& target) const;
  bool isSignInStep(const std::string& target) const;

  // The main frame's load under way, from its own facts at its start.
  struct MainLoad {
    guint64 id = 0;  // the navigation it began with; 0: one the owner never saw asked
    std::string start;
    bool userAction = false;
    bool byClient = false;
    bool redirected = false;
    bool refused = false;  // the rules refused it
  };

  const std::string siteAddress_;
  const kv::rules::Origin site_;
  const Hooks hooks_;
  std::deque<Asked> asked_;  // the latest navigation actions (any frame; a few kept)
  guint64 lastId_ = 0;
  guint64 stoppedId_ = 0;  // the navigation whose request the guard stopped last
  std::string stoppedAt_;  // ... and the address it stopped
  MainLoad load_;
  std::optional<kv::rules::Origin> page_;
  std::string pageUri_;       // the last web page the main frame showed
  std::string shown_;         // the document the main frame shows, web page or not
  bool provisional_ = false;  // the main frame's next document is on its way
  std::string clientUri_;     // the client's load not yet asked
  bool clientSound_ = false;  // ... may start its media with sound
  std::string linkUri_;       // a sign-in link the user followed, not yet asked
  bool guardReady_ = false;   // the request guard is in place in the web process
  bool guardWarned_ = false;
  mutable std::optional<std::vector<kv::rules::SignInHost>> signInHosts_;
  WebKitWebView* view_ = nullptr;  // borrowed: the window's view outlives this
  gpointer markedView_ = nullptr;  // view_ while it lives (a weak pointer), marked as owned
  std::unique_ptr<Downloads> downloads_;
  std::unique_ptr<PageRequests> requests_;
  std::unique_ptr<WindowRequests> windows_;  // while the window is there
  std::vector<SignalConnection> signals_;
  GObjectPtr<WebKitWebsitePolicies> withSound_;  // made for the first load picked with sound
};

}  // namespace kv::desktop::gtk
