#define G_LOG_DOMAIN "kv-web-page-owner"
#include "desktop/gtk/web/page_owner.hpp"

#include <libsoup/soup.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "desktop/gtk/glib/caught.hpp"
#include "desktop/gtk/web/link_menu.hpp"
#include "desktop/gtk/web/request_guard_messages.hpp"
#include "desktop/gtk/web/web_context.hpp"
#include "rules/autoplay.hpp"
#include "rules/downloads.hpp"
#include "rules/internal_scheme.hpp"
#include "rules/navigation_policy.hpp"
#include "rules/origin.hpp"
#include "rules/page_messages.hpp"
#include "rules/sign_in.hpp"

namespace kv::desktop::gtk {

namespace {

namespace guard = kv::desktop::gtk::guard;

// Marks a view that has an owner of its own.
constexpr char kOwnerKey[] = "kv-page-owner";
// A message larger than any the page script posts is not read at all.
constexpr std::size_t maxPageMessageBytes = 64 * 1024;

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

// What the engine's error says of a failed load, in the rule's words.
kv::rules::LoadError loadErrorOf(const GError* error) {
  using kv::rules::LoadError;
  if (!error) return LoadError::other;
  if (g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI) ||
      g_error_matches(error, WEBKIT_POLICY_ERROR,
                      WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
    return LoadError::notShown;
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED))
    return LoadError::cancelled;
  // The network itself, worth trying again: not a cancelled read or a missing file.
  if (error->domain == G_RESOLVER_ERROR) return LoadError::network;
  if (error->domain == G_IO_ERROR && error->code != G_IO_ERROR_CANCELLED) return LoadError::network;
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FAILED) ||
      g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_TRANSPORT))
    return LoadError::network;
  return LoadError::other;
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

PageOwner::PageOwner(std::string siteAddress, std::unique_ptr<Downloads> downloads, Hooks hooks)
    : siteAddress_(std::move(siteAddress)),
      site_(kv::rules::originOf(siteAddress_).value_or(kv::rules::Origin{})),
      hooks_(std::move(hooks)),
      downloads_(std::move(downloads)),
      requests_(std::make_unique<PageRequests>(site_, [this] { return story(); })) {}

PageStory PageOwner::story() const {
  // While provisional, the view names the address the load has reached, redirects included.
  const gchar* loading = provisional_ && view_ ? webkit_web_view_get_uri(view_) : nullptr;
  return {.shown = shown_, .shownOrigin = page_, .loading = loading ? loading : ""};
}

PageOwner::~PageOwner() {
  if (markedView_) {
    g_object_set_data(G_OBJECT(markedView_), kOwnerKey, nullptr);
    g_object_remove_weak_pointer(G_OBJECT(markedView_), &markedView_);
  }
  signals_.clear();
  windows_.reset();
}

void PageOwner::attachWindow(GtkWindow* window) {
  // window.open: judged at the first request; nothing is made for it before.
  if (!view_ || !kv::rules::originOf(siteAddress_)) return;
  windows_ = std::make_unique<WindowRequests>(
      site_, view_, window,
      WindowRequests::Actions{.openSiteWindow = hooks_.openSiteWindow,
                              .toBrowser = hooks_.openInBrowser});
}

void PageOwner::windowClosed() { windows_.reset(); }

void PageOwner::attach(WebKitWebView* view) {
  view_ = view;
  g_object_set_data(G_OBJECT(view), kOwnerKey, this);
  markedView_ = view;
  g_object_add_weak_pointer(G_OBJECT(view), &markedView_);
  requests_->attach(view);
  signals_.push_back(connect(view, "load-changed", [this](WebKitWebView*, WebKitLoadEvent event) {
    try {
      loadChanged(event);
    } catch (...) {
      logCaught(G_LOG_DOMAIN, "following the main frame's load");
    }
  }));
  signals_.push_back(connect(
      view, "decide-policy",
      [this](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
        try {
          return decide(decision, type);
        } catch (...) {
          logCaught(G_LOG_DOMAIN, "deciding a navigation");
        }
        // Whatever went wrong, nothing goes ahead undecided.
        g_debug("navigation ignored: no rule could decide it");
        webkit_policy_decision_ignore(decision);
        return gboolean(TRUE);
      }));
  signals_.push_back(connect(view, "load-failed",
                             [this](WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error) {
                               return gboolean(loadFailed(uri, error));
                             }));
  signals_.push_back(
      connect(view, "context-menu",
              [this](WebKitWebView* menuView, WebKitContextMenu* menu, GdkEvent*,
                     WebKitHitTestResult* hit) {
                try {
                  adaptLinkMenu(menu, hit, site_,
                                {.openHere = [this](const std::string& url) { openLinkHere(url); },
                                 .openInNewWindow = hooks_.openSiteWindow,
                                 .openInBrowser = hooks_.openInBrowser});
                  if (downloads_) downloads_->adaptContextMenu(menuView, menu, hit);
                } catch (...) {
                  logCaught(G_LOG_DOMAIN, "adapting the context menu");
                }
                return gboolean(FALSE);  // the menu shows
              }));
  signals_.push_back(
      connect(webkit_web_view_get_context(view), "download-started",
              [this](WebKitWebContext*, WebKitDownload* download) { downloadStarted(download); }));
  // Only in the client's own world: the page's scripts and frames never see the channel.
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  webkit_user_content_manager_register_script_message_handler_in_world(content, "external",
                                                                       clientScriptWorld);
  signals_.push_back(connect(content, "script-message-received::external",
                             [this](WebKitUserContentManager*, WebKitJavascriptResult* result) {
                               try {
                                 scriptMessage(result);
                               } catch (...) {
                                 logCaught(G_LOG_DOMAIN, "reading a page message");
                               }
                             }));
  signals_.push_back(
      connect(view, "user-message-received", [this](WebKitWebView*, WebKitUserMessage* message) {
        try {
          return gboolean(guardMessage(message));
        } catch (...) {
          logCaught(G_LOG_DOMAIN, "reading the request guard's word");
        }
        return gboolean(TRUE);
      }));
}

void PageOwner::clientLoads(const std::string& uri, bool withSound) {
  clientUri_ = uri;
  clientSound_ = withSound;
  linkUri_.clear();
}

void PageOwner::load(const std::string& uri) {
  if (view_) webkit_web_view_load_uri(view_, uri.c_str());
}

void PageOwner::scriptMessage(WebKitJavascriptResult* result) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  GCharPtr text(jsc_value_is_string(value) ? jsc_value_to_string(value)
                                           : jsc_value_to_json(value, 0));
  // undefined has no JSON text; it still counts as a message, an empty one.
  std::string message = text ? text.get() : "";
  if (message.size() > maxPageMessageBytes) {
    g_debug("page message dropped: %zu bytes, over the limit", message.size());
    return;
  }
  if (message.starts_with(kv::rules::openMessagePrefix)) {
    followLink(message.substr(kv::rules::openMessagePrefix.size()));
    return;
  }
  if (hooks_.pageMessage) hooks_.pageMessage(message);
}

void PageOwner::followLink(const std::string& url) {
  if (!isSignInStep(url)) {
    if (hooks_.openInBrowser) hooks_.openInBrowser(url);
    return;
  }
  // The user's own step, judged as theirs: not the client's load, whose chain may go anywhere.
  g_debug("link loaded in the window: %s is the site or on the sign-in list",
          originText(url).c_str());
  clientUri_.clear();
  linkUri_ = url;
  load(url);
}

void PageOwner::openLinkHere(const std::string& url) {
  // Judged as the user's click on the link: the rules say where it may go.
  clientUri_.clear();
  linkUri_ = url;
  load(url);
}

void PageOwner::loadChanged(WebKitLoadEvent event) {
  const gchar* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
  const std::string now = uri ? uri : "";
  switch (event) {
    case WEBKIT_LOAD_STARTED: {
      provisional_ = true;
      // The main frame's own facts: the address it loads now and the navigation that asked
      // for it, never whichever frame navigated last.
      load_ = MainLoad{};
      load_.start = now;
      if (const Asked* facts = asked(now)) {
        load_.id = facts->id;
        load_.userAction = facts->userAction;
        load_.byClient = facts->byClient;
      }
      break;
    }
    case WEBKIT_LOAD_REDIRECTED:
      load_.redirected = true;
      break;
    case WEBKIT_LOAD_COMMITTED: {
      provisional_ = false;
      shown_ = now;
      // A load the engine makes without a request (about:blank, data:) starts while the view
      // still names the page before it: its own facts are those of the address it shows.
      if (!load_.redirected && now != load_.start) {
        const Asked* facts = asked(now);
        load_.start = now;
        load_.id = facts ? facts->id : 0;
        load_.userAction = facts && facts->userAction;
        load_.byClient = facts && facts->byClient;
      }
      if (!guardReady_ && !guardWarned_) {
        guardWarned_ = true;
        g_debug("request guard missing: every navigation is judged as the main frame's");
        if (hooks_.warn)
          hooks_.warn("request guard missing", "no word from the web process module");
      }
      page_ = kv::rules::originOf(now);
      if (page_) {
        pageUri_ = now;
      } else if (!load_.byClient && !now.empty() && !isInternal(now)) {
        // A document of no web origin (about:blank, data:) in the main frame: the page comes
        // back. (WebKit asks no response for it, and it may come from a frame's script.)
        const std::string back = pageUri_.empty() ? siteAddress_ : pageUri_;
        g_debug("document %s refused: not a web page; %s comes back", originText(now).c_str(),
                originText(back).c_str());
        clientLoads(back);
        load(back);
      }
      break;
    }
    case WEBKIT_LOAD_FINISHED:
      provisional_ = false;
      break;
  }
}

// Whether the main frame may go from the page it shows to target as a step of a sign-in
// through a provider on the user's sign-in list.
bool PageOwner::isSignInStep(const std::string& target) const {
  if (!signInHosts_) {
    signInHosts_ = hooks_.signInHosts ? hooks_.signInHosts() : std::vector<kv::rules::SignInHost>{};
  }
  return kv::rules::isSignInStep(site_, pageUri_, target, *signInHosts_);
}

const PageOwner::Asked* PageOwner::asked(const std::string& target) const {
  for (auto it = asked_.rbegin(); it != asked_.rend(); ++it)
    if (it->target == target) return &*it;
  return nullptr;
}

void PageOwner::apply(const std::string& target, kv::rules::Navigation answer, const char* reason) {
  g_debug("navigation to %s %s: %s", originText(target).c_str(), kv::rules::navigationText(answer),
          reason);
  if (answer == kv::rules::Navigation::toBrowser && hooks_.openInBrowser)
    hooks_.openInBrowser(target);
}

kv::rules::Navigation PageOwner::judgeMainFrame(const std::string& target) {
  // A redirect's chain is judged from where the main frame's load began, and so is the user's
  // action: the redirect itself has none.
  const Asked* hop = asked(target);
  const bool redirect = load_.redirected && target != load_.start;
  const kv::rules::NavigationFacts navigation{
      .site = site_,
      .page = page_,
      .target = target,
      .frame = kv::rules::Frame::main,
      .chainStart = redirect ? std::string_view(load_.start) : std::string_view(),
      .post = hop && hop->post,
      .byClient = load_.byClient,
      .userAction = load_.userAction,
      .signInStep = isSignInStep(target)};
  const auto verdict = kv::rules::judgeNavigation(navigation);
  if (verdict.answer != kv::rules::Navigation::allow) apply(target, verdict.answer, verdict.reason);
  return verdict.answer;
}

bool PageOwner::refusedFailure(const std::string& failingUri) {
  if (load_.refused) return true;  // judged at its response already
  if (failingUri == guard::stoppedAddress || (!stoppedAt_.empty() && failingUri == stoppedAt_)) {
    stoppedAt_.clear();
    load_.refused = true;  // judged by the guard before it was sent
    return true;
  }
  load_.refused = judgeMainFrame(failingUri) != kv::rules::Navigation::allow;
  return load_.refused;
}

bool PageOwner::loadFailed(const gchar* failingUri, const GError* error) {
  const std::string address = failingUri ? failingUri : "";
  auto answer = kv::rules::FailedLoad::errorPage;
  try {
    answer = kv::rules::decideFailedLoad(
        {.address = address, .error = loadErrorOf(error), .refused = refusedFailure(address)});
  } catch (...) {
    logCaught(G_LOG_DOMAIN, "judging a failed load");
  }
  g_debug("failed load of %s: %s", originText(address).c_str(), kv::rules::failedLoadText(answer));
  try {
    if (answer == kv::rules::FailedLoad::recoveryPage && hooks_.showRecoveryPage)
      hooks_.showRecoveryPage(address, error);
    if (hooks_.loadFailed) hooks_.loadFailed(answer);
  } catch (...) {
    logCaught(G_LOG_DOMAIN, "applying a failed load");
  }
  // TRUE: no engine error page (the recovery page's own load ends this one).
  return answer == kv::rules::FailedLoad::hidden || answer == kv::rules::FailedLoad::recoveryPage;
}

void PageOwner::downloadStarted(WebKitDownload* download) {
  try {
    WebKitWebView* from = webkit_download_get_web_view(download);
    if (downloads_ && view_ && from == view_) {
      downloads_->started(download);
      return;
    }
    // The web context is shared: another window's download is its own owner's to answer.
    if (from && g_object_get_data(G_OBJECT(from), kOwnerKey)) return;
    g_debug("download cancelled: from no view of the client's windows");
  } catch (...) {
    logCaught(G_LOG_DOMAIN, "starting a download");
  }
  webkit_download_cancel(download);
}

bool PageOwner::guardMessage(WebKitUserMessage* message) {
  const char* name = webkit_user_message_get_name(message);
  if (g_strcmp0(name, guard::readyMessage) == 0) {
    if (!guardReady_) g_debug("request guard in place: frames are told apart from now on");
    guardReady_ = true;
    return true;
  }
  if (g_strcmp0(name, guard::stoppedMessage) != 0) return false;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(guard::stoppedFormat)))
    return true;
  guint64 id;
  const char* target;
  guint32 answer;
  const char* reason;
  g_variant_get(parameters, "(t&su&s)", &id, &target, &answer, &reason);
  // The web process is the sender: it may only speak of the main frame's load under way, once,
  // and its reason is shown as short plain text.
  // (Its word may come before the load's start is told here.)
  const bool known =
      std::any_of(asked_.begin(), asked_.end(), [&](const Asked& facts) { return facts.id == id; });
  if (id == 0 || id < load_.id || !known || id == stoppedId_) {
    g_debug("request guard's word ignored: not the main frame's load under way");
    return true;
  }
  std::string why(reason, std::min<std::size_t>(std::strlen(reason), 80));
  for (char& c : why)
    if (!g_ascii_isprint(c)) c = '?';
  // The guard stops; what else happens is the owner's to say.
  const auto navigation = answer == static_cast<guint32>(kv::rules::Navigation::toBrowser)
                              ? kv::rules::Navigation::toBrowser
                              : kv::rules::Navigation::refuse;
  stoppedId_ = id;
  stoppedAt_ = target;
  apply(target, navigation, why.c_str());
  return true;
}

gboolean PageOwner::decide(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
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

gboolean PageOwner::decideNavigation(WebKitNavigationPolicyDecision* decision) {
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(decision);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const std::string target = uriOf(request);
  const bool byClient = !clientUri_.empty() && target == clientUri_;
  const bool byLink = !linkUri_.empty() && target == linkUri_;
  if (byClient) clientUri_.clear();
  if (byLink) linkUri_.clear();
  const bool userAction = byLink || webkit_navigation_action_is_user_gesture(action) != FALSE;
  const bool signInStep = isSignInStep(target);
  const bool post = isPost(request);
  const guint64 id = ++lastId_;
  asked_.push_back({id, target, post, userAction, byClient, signInStep});
  if (asked_.size() > 16) asked_.pop_front();
  // Without the guard no frame is told apart: each navigation meets the main frame's rule.
  // With it, as a child frame's here: the main frame's rules are the guard's.
  const kv::rules::NavigationFacts facts{
      .site = site_,
      .page = page_,
      .target = target,
      .frame = guardReady_ ? kv::rules::Frame::child : kv::rules::Frame::main,
      .chainStart = {},
      .post = post,
      .byClient = byClient,
      .userAction = userAction,
      .signInStep = signInStep};
  const auto verdict = kv::rules::judgeNavigation(facts);
  if (verdict.answer != kv::rules::Navigation::allow) {
    if (guardReady_) {
      g_debug("navigation to %s %s: %s", originText(target).c_str(),
              kv::rules::navigationText(verdict.answer), verdict.reason);
    } else {
      apply(target, verdict.answer, verdict.reason);
    }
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
            g_variant_new(guard::navigationFormat, id, target.c_str(), siteAddress_.c_str(),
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

gboolean PageOwner::decideNewWindow(WebKitNavigationPolicyDecision* decision) {
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(decision);
  const std::string target = uriOf(webkit_navigation_action_get_request(action));
  // A link or form with a target: WebKit never makes the window, the client does.
  webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
  switch (kv::rules::decideNewWindow(site_, target)) {
    case kv::rules::NewWindow::siteWindow:
      if (webkit_navigation_action_is_user_gesture(action) == FALSE) {
        g_debug("new window for %s refused: no user action", originText(target).c_str());
        break;
      }
      g_debug("new window for %s opened as a window of the site", originText(target).c_str());
      if (hooks_.openSiteWindow) hooks_.openSiteWindow(target);
      break;
    case kv::rules::NewWindow::toBrowser:
      g_debug("new window for %s handed to the browser: off the site", originText(target).c_str());
      if (hooks_.openInBrowser) hooks_.openInBrowser(target);
      break;
    case kv::rules::NewWindow::refuse:
      g_debug("new window for %s refused: not a web page", originText(target).c_str());
      break;
  }
  return TRUE;
}

gboolean PageOwner::decideResponse(WebKitResponsePolicyDecision* decision) {
  WebKitURIRequest* request = webkit_response_policy_decision_get_request(decision);
  const std::string target = uriOf(request);
  const bool mainFrame = webkit_response_policy_decision_is_main_frame_main_resource(decision);
  const auto frame = mainFrame ? kv::rules::Frame::main : kv::rules::Frame::child;
  if (mainFrame && judgeMainFrame(target) != kv::rules::Navigation::allow) {
    load_.refused = true;
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    return TRUE;
  }
  if (!isDownload(decision)) return FALSE;  // WebKit shows it
  // Judged by its own request: its frame, the page that started it, where its chain began.
  const bool redirect = mainFrame && load_.redirected && target != load_.start;
  const kv::rules::DownloadFacts facts{
      .page = pageUri_,
      .frame = frame,
      .chainStart = redirect ? std::string_view(load_.start) : std::string_view(),
      .address = target};
  if (downloads_ && downloads_->admit(facts)) {
    webkit_policy_decision_download(WEBKIT_POLICY_DECISION(decision));
  } else {
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
  }
  return TRUE;
}

}  // namespace kv::desktop::gtk
