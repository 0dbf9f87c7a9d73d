/*
 * Turns a release document into an update offer and decides which addresses the release check may
 * use. The decoded tag is first compared with the running version; only a newer one leads to the
 * choice between the platform's installer and the downloads page. No state is kept between calls.
 */
#include "rules/release.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "rules/url.hpp"
#include "rules/version.hpp"

namespace kv::rules {
namespace {

// Only `text` is folded, so `lower` must already be in lower case.
bool equalsIgnoringAsciiCase(std::string_view text, std::string_view lower) {
  return std::ranges::equal(text, lower, [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
  });
}

bool isWebScheme(std::string_view scheme) {
  return equalsIgnoringAsciiCase(scheme, "https") || equalsIgnoringAsciiCase(scheme, "http");
}

// An address that does not parse counts as not secure.
bool isSecure(std::string_view address) {
  const auto parsed = parseUrl(address);
  return parsed && parsed->scheme == "https";
}

std::string_view withoutTrailingSlashes(std::string_view base) {
  while (base.ends_with('/')) base.remove_suffix(1);
  return base;
}

}  // namespace

std::optional<std::string> releaseDocumentUrl(std::string_view base) {
  const std::string site(withoutTrailingSlashes(base));
  std::string url = site + "/api/v1/release";
  // libcurl reads the address up to its first NUL and guesses a missing scheme; neither kind of
  // address may be sent at all.
  const auto parsed = parseUrl(url);
  // The site is tested apart from the url: a base of only slashes is stripped to nothing, yet the
  // url would still hold the path.
  if (site.empty() || url.find('\0') != std::string::npos || !parsed || parsed->host.empty() ||
      !isWebScheme(parsed->scheme)) {
    return std::nullopt;
  }
  return url;
}

std::string downloadsPageOf(std::string_view base) {
  return std::string(withoutTrailingSlashes(base)) + "/downloads";
}

CheckResult updateFromRelease(std::string_view body, std::string_view base,
                              std::string_view current, std::string_view platform) {
  const std::string site(withoutTrailingSlashes(base));
  const auto release = decodeRelease(body);
  // A tag that is no version counts as no answer, not as being up to date.
  if (!release || !parseVersion(release->tag)) return {};
  if (!isNewerVersion(release->tag, current)) return {.update = nullptr, .answered = true};

  std::string address = downloadsPageOf(site);
  if (const auto file = release->files.find(installerFileFor(platform));
      file != release->files.end()) {
    // A null entry in "files" decodes to an empty string. When any of these tests fails, `address`
    // keeps the downloads page, so a newer release is still offered.
    if (!file->second.empty() && isOnSiteHost(file->second, site) &&
        (!isSecure(site) || isSecure(file->second))) {
      address = file->second;
    }
  }
  // The tag "v1.4.0" is stored as "1.4.0".
  std::string_view latest = release->tag;
  if (latest.starts_with('v')) latest.remove_prefix(1);
  return {.update = std::make_shared<const Update>(Update{std::string(latest), address}),
          .answered = true};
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
  // Plain http passes here even for an https base; updateFromRelease tests for that step down
  // itself.
  return isWebScheme(target->scheme);
}

bool mayFollowReleaseRedirect(std::string_view from, std::string_view to) {
  const auto target = parseUrl(to);
  // The host test also turns away a relative target, which has to be resolved before the call.
  if (!target || target->host.empty() || !isWebScheme(target->scheme)) return false;
  return !isSecure(from) || target->scheme == "https";
}

}  // namespace kv::rules
