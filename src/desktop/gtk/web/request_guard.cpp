#define G_LOG_DOMAIN "kv-web-request-guard"
// The client's web-process extension: the main frame's requests, judged by the navigation rule
// before they leave. The window decides a navigation before WebKit starts it, but WebKit does
// not tell it which frame the navigation is for; here, where each request is about to be
// sent, the main frame's is known. So the window sends each navigation's facts ahead, and the
// guard turns a main-frame request the rule keeps out to the client's own failing address:
// its body, its cookies and its address never reach the network, and the page shown stays.
// The window then does what the answer says (the browser, or nothing).
//
// Each note carries the id of its navigation. The main frame's chain starts with the first
// request to the address it loads that a note answers for; a hop is judged only against that
// chain's note. A request no note answers for (a beacon or a frame's request to the same
// address) never starts, resets or moves a chain.
#include <webkit2/webkit-web-extension.h>

#include <algorithm>
#include <deque>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/gtk/web/request_guard_messages.hpp"
#include "rules/navigation_policy.hpp"

namespace {

namespace guard = kv::desktop::gtk::guard;

struct NavigationNote {
  guint64 id = 0;
  std::string target;
  std::string site;
  std::string page;
  bool byClient = false;
  bool userAction = false;
  bool signInStep = false;
};

class RequestGuard final {
 public:
  explicit RequestGuard(WebKitWebPage* page) : page_(page) {
    g_signal_connect(page, "user-message-received", G_CALLBACK(onMessage), this);
    g_signal_connect(page, "send-request", G_CALLBACK(onSendRequest), this);
    g_signal_connect(page, "document-loaded", G_CALLBACK(onDocumentLoaded), this);
    // The window judges every navigation by the main frame's rule until it hears this.
    webkit_web_page_send_message_to_view(
        page, webkit_user_message_new(guard::readyMessage, nullptr), nullptr, nullptr, nullptr);
  }
  RequestGuard(const RequestGuard&) = delete;
  RequestGuard& operator=(const RequestGuard&) = delete;

 private:
  static gboolean onMessage(WebKitWebPage*, WebKitUserMessage* message, gpointer self) noexcept {
    if (g_strcmp0(webkit_user_message_get_name(message), guard::navigationMessage) != 0)
      return FALSE;
    GVariant* parameters = webkit_user_message_get_parameters(message);
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(guard::navigationFormat)))
      return TRUE;
    guint64 id;
    const char *target, *site, *page;
    gboolean byClient, userAction, signInStep;
    g_variant_get(parameters, "(t&s&s&sbbb)", &id, &target, &site, &page, &byClient, &userAction,
                  &signInStep);
    try {
      auto& notes = static_cast<RequestGuard*>(self)->notes_;
      notes.push_back({id, target, site, page, byClient != FALSE, userAction != FALSE,
                       signInStep != FALSE});
      if (notes.size() > 16) notes.pop_front();
    } catch (const std::exception& error) {
      g_warning("navigation note dropped: %s", error.what());
    } catch (...) {
      g_warning("navigation note dropped: an unknown failure");
    }
    return TRUE;
  }

  static gboolean onSendRequest(WebKitWebPage*, WebKitURIRequest* request,
                                WebKitURIResponse* redirectedFrom, gpointer self) noexcept {
    try {
      static_cast<RequestGuard*>(self)->judge(request, redirectedFrom);
      return FALSE;
    } catch (const std::exception& error) {
      g_warning("request kept in unjudged: %s", error.what());
    } catch (...) {
      g_warning("request kept in unjudged: an unknown failure");
    }
    return TRUE;
  }

  // The main frame's chain has ended in a document: later requests are the page's own.
  static void onDocumentLoaded(WebKitWebPage*, gpointer self) noexcept {
    auto* guard = static_cast<RequestGuard*>(self);
    guard->hops_.clear();
    guard->chainNote_.reset();
  }

  // True when the request must not leave (then it has been turned to the stopped address).
  bool judge(WebKitURIRequest* request, WebKitURIResponse* redirectedFrom) {
    const char* asked = webkit_uri_request_get_uri(request);
    if (!asked) return false;
    const std::string uri = asked;  // a copy: the request is rewritten below
    std::string_view chainStart;
    bool signInStep = false;
    if (!redirectedFrom) {
      // WebKit names the main frame's new address as the page's as soon as its load starts;
      // the window's note for it ties the request to its navigation.
      const char* pageUri = webkit_web_page_get_uri(page_);
      if (!pageUri || pageUri != uri) return false;
      auto note = takeNote(uri);
      if (!note) return false;  // not the main frame's start: no chain changes
      chainNote_ = std::move(note);
      hops_.assign(1, uri);
      signInStep = chainNote_->signInStep;
    } else {
      // A hop of the main frame's chain: from one of its addresses.
      const char* from = webkit_uri_response_get_uri(redirectedFrom);
      if (!chainNote_ || !from || std::find(hops_.begin(), hops_.end(), from) == hops_.end())
        return false;
      chainStart = hops_.front();
      // The window's word on this hop itself: whether it is a step of a sign-in.
      if (const auto hopNote = takeNote(uri)) signInStep = hopNote->signInStep;
    }
    const auto site = kv::rules::originOf(chainNote_->site);
    if (!site) return false;
    const char* method = webkit_uri_request_get_http_method(request);
    const std::string_view verb = method ? method : "GET";
    const kv::rules::NavigationFacts facts{.site = *site,
                                           .page = kv::rules::originOf(chainNote_->page),
                                           .target = uri,
                                           .frame = kv::rules::Frame::main,
                                           .chainStart = chainStart,
                                           .post = verb != "GET" && verb != "HEAD",
                                           .byClient = chainNote_->byClient,
                                           .userAction = chainNote_->userAction,
                                           .signInStep = signInStep};
    const auto verdict = kv::rules::judgeNavigation(facts);
    if (verdict.answer == kv::rules::Navigation::allow) {
      const auto to = kv::rules::originOf(uri);
      g_debug("navigation to %s allowed: %s", to ? to->text().c_str() : "a page of no web origin",
              verdict.reason);
      if (hops_.size() < 32) hops_.push_back(uri);
      return false;
    }
    webkit_uri_request_set_uri(request, guard::stoppedAddress);
    webkit_web_page_send_message_to_view(
        page_,
        webkit_user_message_new(
            guard::stoppedMessage,
            g_variant_new(guard::stoppedFormat, chainNote_->id, uri.c_str(),
                          static_cast<guint32>(verdict.answer), verdict.reason)),
        nullptr, nullptr, nullptr);
    return true;
  }

  // The latest note for this address, taken out of the list.
  std::optional<NavigationNote> takeNote(std::string_view target) {
    for (auto it = notes_.rbegin(); it != notes_.rend(); ++it) {
      if (it->target != target) continue;
      NavigationNote note = std::move(*it);
      notes_.erase(std::next(it).base());
      return note;
    }
    return std::nullopt;
  }

  WebKitWebPage* const page_;  // borrowed: the guard lives as long as the page
  std::deque<NavigationNote> notes_;
  // The main frame's load under way: its note, and the addresses its chain has reached
  // (the first is where it began).
  std::optional<NavigationNote> chainNote_;
  std::vector<std::string> hops_;
};

void onPageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer) noexcept {
  g_object_set_data_full(G_OBJECT(page), "kv-request-guard", new RequestGuard(page),
                         [](gpointer guard) { delete static_cast<RequestGuard*>(guard); });
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(onPageCreated), nullptr);
}
