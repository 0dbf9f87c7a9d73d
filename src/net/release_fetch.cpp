// The one HTTP exchange of the client, on libcurl.
#include "net/release_fetch.hpp"

#include <curl/curl.h>
#include <gio/gio.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "build_config.hpp"
#include "rules/proxy_route.hpp"
#include "rules/release.hpp"

namespace kv::net {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr long kMaxRedirects = 10;

struct EasyDeleter {
  void operator()(CURL* handle) const noexcept { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

struct HeaderListDeleter {
  void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

// libcurl's global set-up is not thread-safe; checks may start on any thread.
bool curlReady() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return ready;
}

bool cancelled(const CheckContext& context) {
  return context.stop.stop_requested() || (context.deadline && Clock::now() >= *context.deadline);
}

// The overall limit for this exchange: the client's time-out cut to the caller's deadline.
// Nothing when the deadline has already passed; zero means no limit (libcurl's reading too).
std::optional<milliseconds> transferLimit(const CheckContext& context, const HttpClient* client) {
  milliseconds limit = client ? std::max(client->timeout, milliseconds(0)) : defaultReleaseTimeout;
  if (context.deadline) {
    const auto left = std::chrono::ceil<milliseconds>(*context.deadline - Clock::now());
    if (left <= milliseconds(0)) return std::nullopt;
    limit = limit == milliseconds(0) ? left : std::min(limit, left);
  }
  return limit;
}

// What the callbacks share with the call that runs the transfer.
struct Transfer {
  CURL* handle = nullptr;
  const CheckContext* context = nullptr;
  std::string body;
  bool bodyLimitReached = false;
};

size_t keepBody(char* data, size_t size, size_t count, void* user) noexcept {
  auto& transfer = *static_cast<Transfer*>(user);
  // Only a 200 answer has a body worth reading; redirect bodies never reach here.
  long status = 0;
  if (curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK ||
      status != 200) {
    return CURL_WRITEFUNC_ERROR;
  }
  const size_t bytes = size * count;
  const size_t room = rules::releaseBodyLimit - transfer.body.size();
  try {
    if (bytes > room) {
      // The document must end within the limit, so what follows is never needed.
      transfer.body.append(data, room);
      transfer.bodyLimitReached = true;
      return CURL_WRITEFUNC_ERROR;
    }
    transfer.body.append(data, bytes);
  } catch (...) {
    return CURL_WRITEFUNC_ERROR;
  }
  return bytes;
}

// Called often during a transfer and about once a second while it stalls, so a stop or a
// passed deadline ends a transfer that is waiting for bytes.
int watchCancel(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept {
  const auto& transfer = *static_cast<const Transfer*>(user);
  return cancelled(*transfer.context) ? 1 : 0;
}

// The desktop's proxy resolver (GLib's: the desktop settings, PAC files, or the environment
// where the desktop names nothing) for one address, as the web view reaches the site.
rules::ProxyRoute desktopProxyRoute(const std::string& url, const CheckContext& context) {
  GProxyResolver* resolver = g_proxy_resolver_get_default();
  if (!resolver) return {};
  GCancellable* cancellable = g_cancellable_new();
  std::vector<std::string> answers;
  {
    // A PAC script may take its time: a stop ends the lookup too.
    const std::stop_callback stop(context.stop,
                                  [cancellable] { g_cancellable_cancel(cancellable); });
    GError* error = nullptr;
    if (gchar** proxies = g_proxy_resolver_lookup(resolver, url.c_str(), cancellable, &error)) {
      for (gchar** proxy = proxies; *proxy; ++proxy) answers.emplace_back(*proxy);
      g_strfreev(proxies);
    }
    if (error) g_error_free(error);
  }
  g_object_unref(cancellable);
  return rules::proxyRouteFrom(answers);
}

// Points the handle at the route for its next address; unresolved leaves libcurl to the
// http_proxy-style variables.
CURLcode applyRoute(CURL* handle, const rules::ProxyRoute& route) {
  switch (route.kind) {
    case rules::ProxyRoute::Kind::direct:
      return curl_easy_setopt(handle, CURLOPT_PROXY, "");  // "" overrides the variables too
    case rules::ProxyRoute::Kind::proxy:
      return curl_easy_setopt(handle, CURLOPT_PROXY, route.proxy.c_str());
    case rules::ProxyRoute::Kind::unresolved:
      return curl_easy_setopt(handle, CURLOPT_PROXY, nullptr);
  }
  return CURLE_OK;
}

bool isRedirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

std::optional<std::string> fetchReleaseDocument(const CheckContext& context,
                                                const HttpClient* client, const std::string& url) {
  if (!curlReady() || cancelled(context)) return std::nullopt;
  const auto limit = transferLimit(context, client);
  if (!limit) return std::nullopt;
  // One limit for the whole exchange, every redirect included.
  const bool bounded = *limit != milliseconds(0);
  const Clock::time_point end = Clock::now() + *limit;

  EasyHandle handle(curl_easy_init());
  HeaderList headers(curl_slist_append(nullptr, "Accept: application/json"));
  if (!handle || !headers) return std::nullopt;

  Transfer transfer;
  transfer.handle = handle.get();
  transfer.context = &context;
  // The product name and "-Desktop", so the site can tell the client from browsers.
  static const std::string userAgent = std::string(kv::build::appName) + "-Desktop";
  CURL* h = handle.get();
  const CURLcode settings[] = {
      curl_easy_setopt(h, CURLOPT_HTTPGET, 1L),
      curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get()),
      curl_easy_setopt(h, CURLOPT_USERAGENT, userAgent.c_str()),
      curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https"),
      // Redirects are followed here, one at a time: each new address is judged, and reached
      // the way the desktop's proxy settings say for it.
      curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L),
      // Any encoding libcurl can decode; the body limit counts decoded bytes.
      curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, ""),
      // No signal-based time-outs: checks run on a background thread.
      curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L),
      curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, keepBody),
      curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer),
      curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L),
      curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, watchCancel),
      curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer),
  };
  if (std::ranges::any_of(settings, [](CURLcode code) { return code != CURLE_OK; })) {
    return std::nullopt;
  }

  std::string address = url;
  for (long redirects = 0;; ++redirects) {
    const rules::ProxyRoute route = desktopProxyRoute(address, context);
    long timeout = 0;  // what is left after the lookup, which a PAC script may have taken
    if (bounded) {
      const auto left = std::chrono::ceil<milliseconds>(end - Clock::now());
      if (left <= milliseconds(0)) return std::nullopt;
      timeout = static_cast<long>(left.count());
    }
    if (cancelled(context) || curl_easy_setopt(h, CURLOPT_URL, address.c_str()) != CURLE_OK ||
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeout) != CURLE_OK ||
        applyRoute(h, route) != CURLE_OK) {
      return std::nullopt;
    }
    transfer.body.clear();
    transfer.bodyLimitReached = false;

    const CURLcode result = curl_easy_perform(h);
    long status = 0;
    if (curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) return std::nullopt;
    if (isRedirect(status)) {
      // The target as libcurl resolved it against the address asked; none without a Location.
      const char* next = nullptr;
      if (curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &next) != CURLE_OK || !next ||
          redirects == kMaxRedirects || !rules::mayFollowReleaseRedirect(address, next)) {
        return std::nullopt;
      }
      address = next;
      continue;
    }
    if (status != 200) return std::nullopt;
    const bool complete =
        result == CURLE_OK || (result == CURLE_WRITE_ERROR && transfer.bodyLimitReached);
    if (!complete) return std::nullopt;
    return std::move(transfer.body);
  }
}

void prepareProxyLookup() { (void)g_proxy_resolver_get_default(); }

}  // namespace kv::net
