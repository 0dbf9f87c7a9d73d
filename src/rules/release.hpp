#pragma once
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace kv::rules {

// An available update. Never changed once made, so any thread may read it without a lock.
struct Update {
  std::string latestVersion;  // the release tag less one leading "v"
  std::string downloadUrl;    // installer address on the site's host, or base + "/downloads"
};

// The decoded release document.
struct ReleaseInfo {
  std::string version;
  std::string tag;
  std::map<std::string, std::string> files;  // installer file name -> download address
};

// Cancellation and deadline for one whole exchange, body included.
struct CheckContext {
  std::stop_token stop;
  std::optional<std::chrono::steady_clock::time_point> deadline;
};

// The HTTP client settings a caller may bring; without one a client with a 15 s
// overall time-out is made for the call.
struct HttpClient {
  std::chrono::milliseconds timeout{std::chrono::seconds(15)};
};

struct CheckResult {
  std::shared_ptr<const Update> update;  // present only when answered and newer
  bool answered = false;                 // the site gave a usable release document
};

inline constexpr std::size_t releaseBodyLimit = 65536;

// Asks base + "/api/v1/release" for the newest release. Every failure is (none, false).
CheckResult checkForUpdate(const CheckContext& context, const HttpClient* client,
                           std::string_view base, std::string_view current,
                           std::string_view platform);

// Decodes one JSON value from the first releaseBodyLimit bytes of body; bytes after the
// value are not looked at. Nothing when the document is unusable.
std::optional<ReleaseInfo> decodeRelease(std::string_view body);

// The installer file name offered to a platform ("darwin", "windows", anything else).
std::string installerFileFor(std::string_view platform);

// True when candidate is an http(s) address on exactly base's host (port text included).
bool isOnSiteHost(std::string_view candidate, std::string_view base);

}  // namespace kv::rules
