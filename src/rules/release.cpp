#include "rules/release.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "rules/url.hpp"
#include "rules/version.hpp"

namespace kv::rules {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kDefaultTimeout = std::chrono::seconds(15);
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
  milliseconds limit = client ? std::max(client->timeout, milliseconds(0)) : kDefaultTimeout;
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
  const size_t room = releaseBodyLimit - transfer.body.size();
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

// GETs url and returns the body of a 200 answer, at most releaseBodyLimit bytes of it.
std::optional<std::string> fetchRelease(const CheckContext& context, const HttpClient* client,
                                        const std::string& url) {
  if (!curlReady() || cancelled(context)) return std::nullopt;
  const auto limit = transferLimit(context, client);
  if (!limit) return std::nullopt;

  EasyHandle handle(curl_easy_init());
  HeaderList headers(curl_slist_append(nullptr, "Accept: application/json"));
  if (!handle || !headers) return std::nullopt;

  Transfer transfer;
  transfer.handle = handle.get();
  transfer.context = &context;
  CURL* h = handle.get();
  const CURLcode settings[] = {
      curl_easy_setopt(h, CURLOPT_URL, url.c_str()),
      curl_easy_setopt(h, CURLOPT_HTTPGET, 1L),
      curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get()),
      curl_easy_setopt(h, CURLOPT_USERAGENT, "KestraVane-Desktop"),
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

bool equalsIgnoringAsciiCase(std::string_view text, std::string_view lower) {
  return std::ranges::equal(text, lower, [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
  });
}

bool isWebScheme(std::string_view scheme) {
  return equalsIgnoringAsciiCase(scheme, "https") || equalsIgnoringAsciiCase(scheme, "http");
}

std::string_view withoutTrailingSlashes(std::string_view base) {
  while (base.ends_with('/')) base.remove_suffix(1);
  return base;
}

CheckResult checkForUpdateUnguarded(const CheckContext& context, const HttpClient* client,
                                    std::string_view base, std::string_view current,
                                    std::string_view platform) {
  const std::string site(withoutTrailingSlashes(base));
  const std::string url = site + "/api/v1/release";
  // libcurl reads the address up to its first NUL and guesses a missing scheme; neither kind of
  // address may be sent at all.
  const auto parsed = parseUrl(url);
  if (site.empty() || url.find('\0') != std::string::npos || !parsed || parsed->host.empty() ||
      !isWebScheme(parsed->scheme)) {
    return {};
  }

  const auto body = fetchRelease(context, client, url);
  if (!body) return {};
  const auto release = decodeRelease(*body);
  if (!release || !parseVersion(release->tag)) return {};
  if (!isNewerVersion(release->tag, current)) return {.update = nullptr, .answered = true};

  std::string address = site + "/downloads";
  if (const auto file = release->files.find(installerFileFor(platform));
      file != release->files.end()) {
    if (!file->second.empty() && isOnSiteHost(file->second, site)) address = file->second;
  }
  std::string_view latest = release->tag;
  if (latest.starts_with('v')) latest.remove_prefix(1);
  return {.update = std::make_shared<const Update>(Update{std::string(latest), address}),
          .answered = true};
}

}  // namespace

CheckResult checkForUpdate(const CheckContext& context, const HttpClient* client,
                           std::string_view base, std::string_view current,
                           std::string_view platform) {
  // Failures are values: whatever goes wrong below ends as (none, false).
  try {
    return checkForUpdateUnguarded(context, client, base, current, platform);
  } catch (...) {
    return {};
  }
}

std::string installerFileFor(std::string_view platform) {
  if (platform == "darwin") return "kestravane-macos.dmg";
  if (platform == "windows") return "kestravane-windows-setup.exe";
  return "kestravane-linux-amd64.tar.xz";
}

bool isOnSiteHost(std::string_view candidate, std::string_view base) {
  const auto target = parseUrl(candidate);
  const auto site = parseUrl(base);
  if (!target || !site) return false;
  // Host and port exactly as written: no case folding, no default ports.
  if (target->host != site->host) return false;
  return isWebScheme(target->scheme);
}

}  // namespace kv::rules
