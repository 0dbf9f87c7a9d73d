#pragma once
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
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

struct CheckResult {
  std::shared_ptr<const Update> update;  // present only when answered and newer
  bool answered = false;                 // the site gave a usable release document
};

inline constexpr std::size_t releaseBodyLimit = 65536;

// The site's downloads page, where an update without an installer of its own is fetched.
std::string downloadsPageOf(std::string_view base);

// The address of base's release document; nothing when it may not be asked at all (no
// http(s) scheme, no host, a NUL, an address that does not parse).
std::optional<std::string> releaseDocumentUrl(std::string_view base);

// What a release document says to a client at version current on platform: answered with no
// update when the tag is not newer, else the update with the installer when base's own host
// offers one (over https, when base is https), base + "/downloads" otherwise. (none, false)
// for an unusable document.
CheckResult updateFromRelease(std::string_view body, std::string_view base,
                              std::string_view current, std::string_view platform);

// Decodes one JSON value from the first releaseBodyLimit bytes of body; bytes after the
// value are not looked at. Nothing when the document is unusable.
std::optional<ReleaseInfo> decodeRelease(std::string_view body);

// The installer file name offered to a platform ("darwin", "windows", anything else).
std::string installerFileFor(std::string_view platform);

// True when candidate is an http(s) address on exactly base's host (port text included).
bool isOnSiteHost(std::string_view candidate, std::string_view base);

// Whether the release request goes on from the address `from` to a redirect's target `to`
// (absolute): only to http(s), and never from https down to plain http, where anyone on the
// way could answer with a release of their own.
bool mayFollowReleaseRedirect(std::string_view from, std::string_view to);

}  // namespace kv::rules
