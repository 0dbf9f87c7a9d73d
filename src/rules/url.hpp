#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace kv::rules {

// A URL reference split by the generic syntax of RFC 3986, with the lenient rules the
// release check and the page bridge rely on (see url.cpp for why this is not GUri).
struct Url {
  std::string scheme;      // folded to lower case; empty for a relative reference
  std::string opaque;      // the rest after "scheme:" when it does not start with "/" (mailto:x)
  bool hasUserinfo = false;
  std::string username;    // decoded
  bool hasPassword = false;
  std::string password;    // decoded
  std::string host;        // host with its port, decoded, letter case kept
  std::string path;        // decoded
  std::string rawPath;     // the path as written, when that differs from re-encoding `path`
  bool hasQuery = false;   // a "?" came before any "#"
  std::string rawQuery;    // exactly as written
  std::string fragment;    // decoded
  std::string rawFragment; // the fragment as written, when that differs from re-encoding it
};

// Parses a URL reference; nothing when it is malformed (a bad escape outside the query,
// a blank in the host, a control character, an invalid port, ...).
std::optional<Url> parseUrl(std::string_view reference);

// The address as written up to the end of its authority: "https://me@X:1" of
// "https://me@X:1/p?q#f"; empty when it does not start with a scheme and "//".
std::string_view schemeAndAuthority(std::string_view address);

// The address as written with any user name and password cut out of its authority, for
// records that show it; every other character stays, and so does an address with no authority.
std::string withoutUserinfo(std::string_view address);

// Writes a parsed URL back out in canonical form.
std::string writeUrl(const Url& url);

}  // namespace kv::rules
