// The one HTTP exchange of the client, on libcurl.
#include "net/release_fetch.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "build_config.hpp"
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

}  // namespace

std::optional<std::string> fetchReleaseDocument(const CheckContext& context,
                                                const HttpClient* client, const std::string& url) {
  if (!curlReady() || cancelled(context)) return std::nullopt;
  const auto limit = transferLimit(context, client);
  if (!limit) return std::nullopt;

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
      curl_easy_setopt(h, CURLOPT_URL, url.c_str()),
      curl_easy_setopt(h, CURLOPT_HTTPGET, 1L),
      curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get()),
      curl_easy_setopt(h, CURLOPT_USERAGENT, userAgent.c_str()),
      curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https"),
      curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"),
      curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L),
      curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects),
      // Any encoding libcurl can decode; the body limit counts decoded bytes.
      curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, ""),
      // No signal-based time-outs: checks run on a background thread.
      curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L),
      curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(limit->count())),
      curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, keepBody),
      curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer),
      curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L),
      curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, watchCancel),
      curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer),
  };
  if (std::ranges::any_of(settings, [](CURLcode code) { return code != CURLE_OK; })) {
    return std::nullopt;
  }

  const CURLcode result = curl_easy_perform(h);
  long status = 0;
  if (curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200) {
    return std::nullopt;
  }
  const bool complete =
      result == CURLE_OK || (result == CURLE_WRITE_ERROR && transfer.bodyLimitReached);
  if (!complete) return std::nullopt;
  return std::move(transfer.body);
}

}  // namespace kv::net
