#define G_LOG_DOMAIN "kv-web-request-guard"
// The client's web-process extension: the main frame's requests, judged by the navigation rule
// before they leave. The window decides a navigation before WebKit starts it, but WebKit does
// not tell it which frame the navigation is for; here, where each request is about to be
// sent, the main frame's is known. So the window sends each navigation's facts ahead, and the
// guard turns a main-frame request the rule keeps out to the client's own failing address:
// its body, its cookies and its address never reach the network, and the page shown stays.
// The window then does what the answer says (the browser, or nothing).
#include <webkit2/webkit-web-extension.h>

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/gtk/web/request_guard_messages.hpp"
#include "rules/navigation_policy.hpp"

namespace {

namespace guard = kv::desktop::gtk::guard;

struct NavigationNote {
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
    const char *target, *site, *page;
    gboolean byClient, userAction, signInStep;
    g_variant_get(parameters, "(&s&s&sbbb)", &target, &site, &page, &byClient, &userAction,
                  &signInStep);
    try {
      auto& notes = static_cast<RequestGuard*>(self)->notes_;
      notes.push_back(
          {target, site, page, byClient != FALSE, userAction != FALSE, signInStep != FALSE});
      if (notes.size() > 16) notes.pop_front();
    } catch (...) {
    }
    return TRUE;
  }

  static gboolean onSendRequest(WebKitWebPage*, WebKitURIRequest* request,
                                WebKitURIResponse* redirectedFrom, gpointer self) noexcept {
    try {
      static_cast<RequestGuard*>(self)->judge(request, redirectedFrom);
      return FALSE;
    } catch (...) {
      return TRUE;  // unjudged: kept in
    }
  }

  // The main frame's chain has ended in a document: later requests are the page's own.
  static void onDocumentLoaded(WebKitWebPage*, gpointer self) noexcept {
    auto* guard = static_cast<RequestGuard*>(self);
    guard->hop_.clear();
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
      // WebKit names the main frame's new address as the page's as soon as its load starts.
      const char* pageUri = webkit_web_page_get_uri(page_);
      if (!pageUri || pageUri != uri) return false;
      chainStart_ = uri;
      chainNote_ = takeNote(uri);
      signInStep = chainNote_ && chainNote_->signInStep;
    } else {
      // The main frame's chain: from its latest address, which is still the page's.
      const char* from = webkit_uri_response_get_uri(redirectedFrom);
      const char* pageUri = webkit_web_page_get_uri(page_);
      if (hop_.empty() || !from || hop_ != from || g_strcmp0(pageUri, from) != 0) return false;
      chainStart = chainStart_;
      // The window's word on this hop itself: whether it is a step of a sign-in.
      if (const auto hopNote = takeNote(uri)) signInStep = hopNote->signInStep;
    }
    hop_ = uri;
    // No word from the window (a load it did not see start): it judges the response instead.
    if (!chainNote_) return false;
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
      return false;
    }
    hop_.clear();
    webkit_uri_request_set_uri(request, guard::stoppedAddress);
    webkit_web_page_send_message_to_view(
        page_,
        webkit_user_message_new(
            guard::stoppedMessage,
            g_variant_new(guard::stoppedFormat, uri.c_str(), static_cast<guint32>(verdict.answer),
                          verdict.reason)),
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
  // The main frame's load under way: where its chain began, where it is now, its facts.
  std::string chainStart_;
  std::string hop_;
  std::optional<NavigationNote> chainNote_;
};

void onPageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer) noexcept {
  g_object_set_data_full(G_OBJECT(page), "kv-request-guard", new RequestGuard(page),
                         [](gpointer guard) { delete static_cast<RequestGuard*>(guard); });
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(onPageCreated), nullptr);
}
