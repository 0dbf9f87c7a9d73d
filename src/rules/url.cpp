// URL references by the generic syntax of RFC 3986, with the lenient rules the page bridge and
// the release check are built on. Hand-written because GLib's GUri (the library at hand) does
// not keep them: it re-encodes the query (a blank there must pass as written), accepts a bad
// escape such as "%zz" in the path and a blank in the host (both must fail), reports an empty
// host for "https://:8080" (the host must be ":8080"), decodes "%41" in the path (it must stay),
// turns non-ASCII hosts into punycode (they must be percent-encoded) and keeps a bare trailing
// "#" (it must be dropped).
#include "rules/url.hpp"

#include <string_view>

namespace kv::rules {
namespace {

// Which part of a URL a text belongs to: each allows a different set of bytes raw.
enum class Part { kHost, kUserinfo, kPath, kFragment };

bool isAsciiAlnum(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isHexDigit(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

bool isOneOf(unsigned char c, std::string_view set) {
  return set.find(static_cast<char>(c)) != std::string_view::npos;
}

bool shouldEscape(unsigned char c, Part part) {
  if (isAsciiAlnum(c)) return false;
  if (part == Part::kHost && isOneOf(c, "!$&'()*+,;=:[]<>\"")) return false;
  if (isOneOf(c, "-_.~")) return false;
  if (isOneOf(c, "$&+,/:;=?@")) {
    switch (part) {
      case Part::kPath:
        return c == '?';
      case Part::kUserinfo:
        return isOneOf(c, "@/?:");
      case Part::kFragment:
        return false;
      case Part::kHost:
        return true;
    }
  }
  if (part == Part::kFragment && isOneOf(c, "!()*")) return false;
  return true;
}

std::string escape(std::string_view text, Part part) {
  static constexpr char kUpperHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (shouldEscape(c, part)) {
      out += '%';
      out += kUpperHex[c >> 4];
      out += kUpperHex[c & 0x0f];
    } else {
      out += ch;
    }
  }
  return out;
}

// Nothing on a "%" without two hex digits. A host may not carry an escaped ASCII byte other
// than "%25", nor a raw ASCII byte a host may not hold.
std::optional<std::string> unescape(std::string_view text, Part part) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '%') {
      if (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2])) {
        return std::nullopt;
      }
      const int high = hexValue(text[i + 1]);
      if (part == Part::kHost && high < 8 && text.substr(i, 3) != "%25") return std::nullopt;
      out += static_cast<char>(high * 16 + hexValue(text[i + 2]));
      i += 2;
      continue;
    }
    if (part == Part::kHost && c < 0x80 && shouldEscape(c, part)) return std::nullopt;
    out += static_cast<char>(c);
  }
  return out;
}

bool validlyEncoded(std::string_view raw, Part part) {
  for (char ch : raw) {
    const auto c = static_cast<unsigned char>(ch);
    if (!isOneOf(c, "!$&'()*+,;=:@[]%") && shouldEscape(c, part)) return false;
  }
  return true;
}

// The raw form is kept only where it says more than re-encoding the decoded text would.
std::string rawIfDifferent(std::string_view raw, const std::string& decoded, Part part) {
  return escape(decoded, part) == raw ? std::string() : std::string(raw);
}

// Writes the raw form when it is still a faithful spelling of the decoded text.
std::string encodedForm(const std::string& raw, const std::string& decoded, Part part) {
  if (!raw.empty() && validlyEncoded(raw, part)) {
    if (auto again = unescape(raw, part); again && *again == decoded) return raw;
  }
  return escape(decoded, part);
}

bool hasControlByte(std::string_view text) {
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f) return true;
  }
  return false;
}

struct SchemeSplit {
  std::string scheme;
  std::string_view rest;
};

// Nothing when the text starts with ":" (a scheme that is missing).
std::optional<SchemeSplit> splitScheme(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) continue;
    if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.') {
      if (i == 0) break;
      continue;
    }
    if (c == ':') {
      if (i == 0) return std::nullopt;
      std::string scheme(text.substr(0, i));
      for (char& s : scheme) {
        if (s >= 'A' && s <= 'Z') s = static_cast<char>(s - 'A' + 'a');
      }
      return SchemeSplit{std::move(scheme), text.substr(i + 1)};
    }
    break;
  }
  return SchemeSplit{{}, text};
}

// Empty, or ":" followed by digits only.
bool validOptionalPort(std::string_view colonPort) {
  if (colonPort.empty()) return true;
  if (colonPort.front() != ':') return false;
  for (char c : colonPort.substr(1)) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::optional<std::string> parseHost(std::string_view host) {
  if (!host.empty() && host.front() == '[') {
    const auto close = host.rfind(']');
    if (close == std::string_view::npos || !validOptionalPort(host.substr(close + 1))) {
      return std::nullopt;
    }
  } else if (const auto colon = host.rfind(':'); colon != std::string_view::npos) {
    if (!validOptionalPort(host.substr(colon))) return std::nullopt;
  }
  return unescape(host, Part::kHost);
}

bool validUserinfo(std::string_view userinfo) {
  for (char ch : userinfo) {
    const auto c = static_cast<unsigned char>(ch);
    if (!isAsciiAlnum(c) && !isOneOf(c, "-._:~!$&'()*+,;=%@")) return false;
  }
  return true;
}

bool parseAuthority(std::string_view authority, Url& url) {
  const auto at = authority.rfind('@');
  auto host = parseHost(at == std::string_view::npos ? authority : authority.substr(at + 1));
  if (!host) return false;
  url.host = std::move(*host);
  if (at == std::string_view::npos) return true;

  const std::string_view userinfo = authority.substr(0, at);
  if (!validUserinfo(userinfo)) return false;
  const auto colon = userinfo.find(':');
  auto username = unescape(userinfo.substr(0, colon), Part::kUserinfo);
  if (!username) return false;
  url.hasUserinfo = true;
  url.username = std::move(*username);
  if (colon != std::string_view::npos) {
    auto password = unescape(userinfo.substr(colon + 1), Part::kUserinfo);
    if (!password) return false;
    url.hasPassword = true;
    url.password = std::move(*password);
  }
  return true;
}

}  // namespace

std::optional<Url> parseUrl(std::string_view reference) {
  Url url;
  std::string_view beforeFragment = reference;
  if (const auto hash = reference.find('#'); hash != std::string_view::npos) {
    beforeFragment = reference.substr(0, hash);
    const std::string_view rawFragment = reference.substr(hash + 1);
    auto fragment = unescape(rawFragment, Part::kFragment);
    if (!fragment) return std::nullopt;
    url.fragment = std::move(*fragment);
    url.rawFragment = rawIfDifferent(rawFragment, url.fragment, Part::kFragment);
  }
  if (hasControlByte(beforeFragment)) return std::nullopt;
  if (beforeFragment.empty()) return url;

  auto split = splitScheme(beforeFragment);
  if (!split) return std::nullopt;
  url.scheme = std::move(split->scheme);
  std::string_view rest = split->rest;

  if (const auto question = rest.find('?'); question != std::string_view::npos) {
    url.hasQuery = true;
    url.rawQuery = std::string(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }

  if (!rest.starts_with('/')) {
    if (!url.scheme.empty()) {
      url.opaque = std::string(rest);
      return url;
    }
    // "a:b" would read back as scheme "a".
    if (rest.substr(0, rest.find('/')).find(':') != std::string_view::npos) return std::nullopt;
  }

  if (rest.starts_with("//") && (!url.scheme.empty() || !rest.starts_with("///"))) {
    std::string_view authority = rest.substr(2);
    rest = {};
    if (const auto slash = authority.find('/'); slash != std::string_view::npos) {
      rest = authority.substr(slash);
      authority = authority.substr(0, slash);
    }
    if (!parseAuthority(authority, url)) return std::nullopt;
  }

  auto path = unescape(rest, Part::kPath);
  if (!path) return std::nullopt;
  url.path = std::move(*path);
  url.rawPath = rawIfDifferent(rest, url.path, Part::kPath);
  return url;
}

std::string_view schemeAndAuthority(std::string_view address) {
  const auto split = splitScheme(address);
  if (!split || split->scheme.empty() || !split->rest.starts_with("//")) return {};
  const auto authorityStart = address.size() - split->rest.size() + 2;
  return address.substr(0, address.find_first_of("/?#", authorityStart));
}

std::string withoutUserinfo(std::string_view address) {
  const std::string_view upToHost = schemeAndAuthority(address);
  const auto at = upToHost.rfind('@');
  if (at == std::string_view::npos) return std::string(address);
  const auto authorityStart = upToHost.find("//") + 2;
  std::string out(address.substr(0, authorityStart));
  out.append(address.substr(at + 1));
  return out;
}

std::string writeUrl(const Url& url) {
  std::string out;
  // Appended piece by piece: `"x" + std::string` trips a false -Wrestrict in GCC 12 at -O3.
  if (!url.scheme.empty()) out.append(url.scheme).append(":");
  if (!url.opaque.empty()) {
    out += url.opaque;
  } else {
    if (!url.scheme.empty() || !url.host.empty() || url.hasUserinfo) {
      if (!url.host.empty() || !url.path.empty() || url.hasUserinfo) out += "//";
      if (url.hasUserinfo) {
        out += escape(url.username, Part::kUserinfo);
        if (url.hasPassword) out.append(":").append(escape(url.password, Part::kUserinfo));
        out += "@";
      }
      out += escape(url.host, Part::kHost);
    }
    const std::string path = encodedForm(url.rawPath, url.path, Part::kPath);
    if (!path.empty() && path.front() != '/' && !url.host.empty()) out += "/";
    // Without an authority, a path starting "//" would read back as one; "/." keeps the
    // same path once dot segments are removed.
    if (out.empty() && path.starts_with("//") && !path.starts_with("///")) out += "/.";
    // A relative path whose first segment holds ":" would read back as a scheme.
    if (out.empty() && path.substr(0, path.find('/')).find(':') != std::string::npos) {
      out += "./";
    }
    out += path;
  }
  if (url.hasQuery) out.append("?").append(url.rawQuery);
  if (!url.fragment.empty()) {
    out.append("#").append(encodedForm(url.rawFragment, url.fragment, Part::kFragment));
  }
  return out;
}

}  // namespace kv::rules
