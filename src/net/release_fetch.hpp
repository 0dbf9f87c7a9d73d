#pragma once
#include <chrono>
#include <optional>
#include <stop_token>
#include <string>

namespace kv::net {

// The overall time-out of a release exchange when the caller brings no HttpClient.
inline constexpr std::chrono::milliseconds defaultReleaseTimeout = std::chrono::seconds(15);

// Cancellation and deadline for one whole exchange, body included.
struct CheckContext {
  std::stop_token stop;
  std::optional<std::chrono::steady_clock::time_point> deadline;
};

// The HTTP client settings a caller may bring; without one a client with the default
// overall time-out is made for the call.
struct HttpClient {
  std::chrono::milliseconds timeout{defaultReleaseTimeout};
};

// GETs url (http or https only, redirects followed) and returns the body of a 200 answer, at
// most rules::releaseBodyLimit bytes of it. Nothing on any failure, a stop or a passed deadline.
std::optional<std::string> fetchReleaseDocument(const CheckContext& context,
                                                const HttpClient* client, const std::string& url);

// Makes GLib's default proxy resolver on the calling thread. Call it on the main thread before
// the release check's thread starts: GLib loads its proxy and settings modules once per
// process behind two locks, and the toolkit's start (which reads GSettings) and a first proxy
// lookup on another thread (whose resolver reads GSettings too) take them in opposite orders
// and can deadlock.
void prepareProxyLookup();

}  // namespace kv::net
