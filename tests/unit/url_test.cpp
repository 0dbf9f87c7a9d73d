/*
 * Pins down the URL rules with tables of literal inputs and expected results. parseUrl turns text
 * into a Url of decoded and raw parts, or into nothing, and writeUrl turns a Url back into
 * canonical text. On top of that pair, externalUrlToOpen takes a page's message and gives the
 * address to open, isSiteAddress gives a yes or no, and withoutUserinfo edits text that need not
 * parse. The tests share no state, so they can run in any order and a new row affects only its own
 * table.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "rules/external_url.hpp"
#include "rules/site_address.hpp"
#include "rules/url.hpp"

namespace kv::rules {
namespace {

using namespace std::string_literals;

TEST(ExternalUrlToOpen, OpensOnlyHttpUrlsWithAHostRebuiltFromTheirParts) {
  struct Case {
    std::string message;
    // Empty stands for a refusal, so a row does not tell which check turned the message down.
    std::string opened;
  };
  const Case cases[] = {
      {"kv:open:", ""},
      {"kv:open:HTTPS://X", "https://X"},
      {"kv:open:https://", ""},
      {"kv:open:mailto:x", ""},
      {"kv:open:file:///etc/passwd", ""},
      {"kv:open:javascript:alert(1)", ""},
      {"kv:open:kv://x", ""},
      {"kv:open:custom:foo", ""},
      {"kv:open: https://X", ""},
      {"kv:open:/p", ""},
      {"kv:open://X/p", ""},
      {"kv:open:http:X", ""},
      {"kv:open:https://X/a b", "https://X/a%20b"},
      {"kv:open:https://X/p?q=a b&c", "https://X/p?q=a b&c"},
      {"kv:open:https://X/p#a b", "https://X/p#a%20b"},
      {"kv:open:https://X/%zz", ""},
      {"kv:open:https://X/?q=%zz", "https://X/?q=%zz"},
      {"kv:open:https://a b/", ""},
      {"kv:open:https://:8080", "https://:8080"},
      {"kv:open:https://X/p#", "https://X/p"},
      {"kv:open:https://X/a%41", "https://X/a%41"},
      {"kv:open:https://bücher.de/", "https://b%C3%BCcher.de/"},
      {"KV:OPEN:https://X", ""},
      {"kv:open:https://user:pw@X/", "https://user:pw@X/"},
      {"kv:open:https://user@/", ""},
      {"kv:open:https://X/a\tb", ""},
      {"kv:open:https://X/a\nb", ""},
      {"kv:open:https://X/p#a\tb", "https://X/p#a%09b"},
      {"kv:open:http://X", "http://X"},
      {"kv:open:https:/X/p", ""},
      {"xkv:open:https://X", ""},
      {"kv:openhttps://X", ""},
      {"kv:update", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(externalUrlToOpen(c.message), c.opened);
  }
}

// Whatever the page sends, only an http(s) URL with a host can come out, with no control byte
// anywhere and no blank outside the query (which passes as written), and it reads back as itself.
TEST(ExternalUrlToOpen, NeverLetsAnythingButAnHttpUrlWithAHostThrough) {
  // Between them the bases hold a port, a query, a fragment, a username with password and a
  // bracketed IPv6 host, so an inserted byte lands in or beside each of these.
  const std::string templates[] = {
      "https://h:1/p/q?k=v#f",
      "http://u:p@h/p",
      "https://[::1]:8/p#f",
  };
  // A refusal ends the check early, since the rules below bind only what comes out. A failed
  // ASSERT leaves just this lambda, so the loops go on to the next mutation.
  auto check = [](const std::string& remainder) {
    SCOPED_TRACE(testing::PrintToString(remainder));
    const std::string out = externalUrlToOpen("kv:open:" + remainder);
    if (out.empty()) return;
    ASSERT_TRUE(out.starts_with("http://") || out.starts_with("https://"));
    const auto reparsed = parseUrl(out);
    // Stops here on failure because the lines below dereference the result.
    ASSERT_TRUE(reparsed.has_value());
    EXPECT_FALSE(reparsed->host.empty());
    EXPECT_TRUE(reparsed->opaque.empty());
    const auto hash = out.find('#');
    const auto question = out.substr(0, hash).find('?');
    for (std::size_t i = 0; i < out.size(); ++i) {
      // Where plain char is signed, a UTF-8 byte such as 0xC3 would be negative and pass for a
      // control byte below 0x20.
      const auto c = static_cast<unsigned char>(out[i]);
      EXPECT_FALSE(c < 0x20 || c == 0x7f) << "control byte at " << i;
      const bool inQuery = question != std::string::npos && i > question && i < hash;
      if (!inQuery) {
        EXPECT_NE(c, ' ') << "blank at " << i;
      }
    }
    // An address already in canonical form has to survive a second pass unchanged. Escaping twice,
    // with %20 turning into %2520, would fail here.
    EXPECT_EQ(externalUrlToOpen("kv:open:" + out), out);
  };
  for (const auto& base : templates) {
    // The bound is inclusive so that the byte is also appended after the last character.
    for (std::size_t at = 0; at <= base.size(); ++at) {
      for (int byte = 0; byte < 256; ++byte) {
        std::string mutated = base;
        mutated.insert(at, 1, static_cast<char>(byte));
        check(mutated);
        mutated = base;
        // Built up by append: GCC 12 at -O3 warns falsely (-Wrestrict) on "lit" + string.
        std::string escape = "%";
        // Gives a valid escape when the byte is a hex digit, as '2' makes "%20" and '0' makes
        // "%00", and a malformed one otherwise, such as "%g0".
        escape.append(1, static_cast<char>(byte)).append("0");
        mutated.insert(at, escape);
        check(mutated);
      }
    }
  }
}

TEST(IsSiteAddress, TakesOnlyAnAbsoluteWebAddressWithAHost) {
  struct Case {
    std::string base;
    bool site;
  };
  const Case cases[] = {
      {"https://kestravane.eu", true},
      {"http://127.0.0.1:8080/app", true},
      {"HTTPS://X", true},
      {"https://u:p@X/?q=a b", true},  // a blank in the query passes, as the window loads it
      {"kestravane.eu", false},        // no scheme: would resolve against the internal page
      {"https://a b", false},          // blank in the host
      {"", false},
      {"-version", false},
      {"/macro", false},
      {"//kestravane.eu", false},
      {"ftp://kestravane.eu", false},
      {"mailto:desk@kestravane.eu", false},
      {"https:kestravane.eu", false},  // opaque: no host
      {"http://", false},
      {"https://X/%zz", false},
      {"https://X\0"s, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isSiteAddress(c.base), c.site) << testing::PrintToString(c.base);
  }
}

TEST(WithoutUserinfo, CutsUserAndPasswordOutOfTheAuthorityAsWritten) {
  struct Case {
    std::string address;
    std::string shown;
  };
  const Case cases[] = {
      {"https://X/a?b#c", "https://X/a?b#c"},
      {"https://me:secret@X:8080/a", "https://X:8080/a"},
      {"https://me@X", "https://X"},
      {"https://a@b@X/p", "https://X/p"},
      {"https://X/p?to=me@Y#@Z", "https://X/p?to=me@Y#@Z"},  // "@" past the authority stays
      {"https://X/me@Y", "https://X/me@Y"},
      {"https://us er:pw@a b", "https://a b"},  // malformed, and still no password shown
      {"mailto:desk@X", "mailto:desk@X"},
      {"me:pw@X", "me:pw@X"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(withoutUserinfo(c.address), c.shown) << c.address;
  }
}

TEST(ParseUrl, SplitsAReferenceIntoDecodedParts) {
  // Parts are split before they are decoded, so the %40 in the password does not end the userinfo.
  // The first colon parts username from password and the second stays in the password. The first
  // '?' starts the query, which is kept raw, so its "%zz" is no error.
  const auto url = parseUrl("HTTPS://Us%65r:P%40ss:x@Ex.COM:8080/a%2Fb%20c?x=%zz+y?z#f%20g%3F");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->scheme, "https");
  EXPECT_TRUE(url->hasUserinfo);
  EXPECT_EQ(url->username, "User");
  EXPECT_TRUE(url->hasPassword);
  EXPECT_EQ(url->password, "P@ss:x");
  // Unlike the scheme, the host keeps its case, and the port stays part of it.
  EXPECT_EQ(url->host, "Ex.COM:8080");
  EXPECT_EQ(url->path, "/a/b c");
  // The decoded path can no longer tell the escaped slash from a separator; only the raw form can.
  EXPECT_EQ(url->rawPath, "/a%2Fb%20c");
  EXPECT_TRUE(url->hasQuery);
  EXPECT_EQ(url->rawQuery, "x=%zz+y?z");
  EXPECT_EQ(url->fragment, "f g?");
  EXPECT_EQ(url->rawFragment, "f%20g%3F");
}

TEST(ParseUrl, TellsHostPathAndOpaqueApart) {
  struct Case {
    std::string reference;
    std::string scheme, opaque, host, path;
    bool hasQuery;
  };
  // After a scheme, text that does not start with a slash is opaque, as in "http:X/p". Three
  // slashes after a scheme mean an empty host, but without a scheme "///p" is all path. A bare '?'
  // still sets hasQuery, while one behind '#' does not, because the fragment is taken off first.
  const Case cases[] = {
      {"", "", "", "", "", false},
      {"mailto:x@y", "mailto", "x@y", "", "", false},
      {"http:X/p?q", "http", "X/p", "", "", true},
      {"http:", "http", "", "", "", false},
      {"//h/p", "", "", "h", "/p", false},
      {"///p", "", "", "", "///p", false},
      {"file:///etc", "file", "", "", "/etc", false},
      {"a/b:c", "", "", "", "a/b:c", false},
      {"1a/b", "", "", "", "1a/b", false},
      {"+x/y:", "", "", "", "+x/y:", false},
      {"http://x?", "http", "", "x", "", true},
      {"http://x/p#?q", "http", "", "x", "/p", false},
      {"http://h:/", "http", "", "h:", "/", false},
      {"http://[fe80::1%25en0]:8080/", "http", "", "[fe80::1%en0]:8080", "/", false},
      {"http://b%C3%BCcher.de/b%C3%BC", "http", "", "bücher.de", "/bü", false},
      {"http://a@b@c/", "http", "", "c", "/", false},
      {"http://x<\">/", "http", "", "x<\">", "/", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reference);
    const auto url = parseUrl(c.reference);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->scheme, c.scheme);
    EXPECT_EQ(url->opaque, c.opaque);
    EXPECT_EQ(url->host, c.host);
    EXPECT_EQ(url->path, c.path);
    EXPECT_EQ(url->hasQuery, c.hasQuery);
  }
}

TEST(ParseUrl, RejectsMalformedReferences) {
  // Escapes in a host are refused for ASCII, as in "%41", though the tables above accept "%C3%BC"
  // there and "%25" before an IPv6 zone. The s suffix on the NUL row keeps that byte in the
  // string.
  const std::string rejected[] = {
      ":x",                // missing scheme
      "1a:b",              // no scheme, so the first segment may not hold a colon
      "a b:c/d",           // same, after a blank ends the scheme
      "+x:y/",             //
      "http://x/a\tb",     // control byte
      "http://x/\x7f",     // DEL
      "http://x/\0"s,      // NUL
      "http://x/%zz",      // bad escapes in the path
      "http://x/%4",       //
      "http://x/%",        //
      "http://x/#%zz",     // and in the fragment
      "http://a b/",       // blank in the host
      "http://x{/",        // brace in the host
      "http://%41/",       // escaped ASCII in the host
      "http://x%2F/",      //
      "http://x:8o/",      // port not all digits
      "http://x:-1/",      //
      "http://[::1/",      // no closing bracket
      "http://[::1]x/",    // junk after the bracket
      "http://[::1]:x/",   //
      "http://us er@x/",   // blank in the userinfo
      "http://u%zz@x/",    // bad escape in the username
      "http://u:p%zz@x/",  // and in the password
  };
  for (const auto& reference : rejected) {
    SCOPED_TRACE(testing::PrintToString(reference));
    EXPECT_FALSE(parseUrl(reference).has_value());
  }
}

TEST(WriteUrl, WritesAParsedReferenceBackInCanonicalForm) {
  struct Case {
    std::string reference;
    std::string written;
  };
  // A raw path that is already validly escaped is kept as spelled, so "%41" and "%2fb" stay.
  // "a%20b c" holds a bare blank, so the decoded path is encoded afresh. "/%2Fa b" decodes to "//a
  // b", which written plainly would make "a" a host; the leading "/." prevents that. An empty
  // query keeps its '?', but an empty fragment loses its '#'.
  const Case cases[] = {
      {"", ""},
      {"HTTPS://X", "https://X"},
      {"http://x/a%41", "http://x/a%41"},
      {"http://x/a%2fb", "http://x/a%2fb"},
      {"http://x/a b", "http://x/a%20b"},
      {"http://x/a%20b c", "http://x/a%20b%20c"},
      {"http://x/ü", "http://x/%C3%BC"},
      {"http://x/p;a=1,b@c:d$&+!*'()", "http://x/p;a=1,b@c:d$&+!*'()"},
      {"http://x/[a]", "http://x/[a]"},
      {"http://x/a%3Fb", "http://x/a%3Fb"},
      {"http://x/p?", "http://x/p?"},
      {"http://x/p?a?b", "http://x/p?a?b"},
      {"http://x/p#", "http://x/p"},
      {"http://x/#a#b", "http://x/#a%23b"},
      {"http://x/#a?b/c!()*", "http://x/#a?b/c!()*"},
      {"http://x/#%41", "http://x/#%41"},
      {"http://x/#ü", "http://x/#%C3%BC"},
      {"http://u%40:p%3Aw@x/", "http://u%40:p%3Aw@x/"},
      {"http://u!$@x/", "http://u%21$@x/"},
      {"http://@x/", "http://@x/"},
      {"http://u:@x/", "http://u:@x/"},
      {"http://bücher.de/", "http://b%C3%BCcher.de/"},
      {"http://[fe80::1%25en0]:8080/", "http://[fe80::1%25en0]:8080/"},
      {"https://:8080", "https://:8080"},
      {"mailto:x", "mailto:x"},
      {"mailto:x?s#f", "mailto:x?s#f"},
      {"//h/p", "//h/p"},
      {"///p", "///p"},
      {"/%2Fa b", "/.//a%20b"},
      {"./a:b", "./a:b"},
      {"a/%3A:b", "a/%3A:b"},
      {"file:///etc/passwd", "file:///etc/passwd"},
      {"/p?q=a b&c", "/p?q=a b&c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reference);
    const auto url = parseUrl(c.reference);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(writeUrl(*url), c.written);
  }
}

TEST(WriteUrl, EncodesFieldsSetByHand) {
  struct Case {
    Url url;
    std::string written;
  };
  // String values moved in ("..."s): GCC 12 at -O3 warns falsely (-Wrestrict) on assigning
  // a literal to a string member here.
  Url relativeColon;
  // Written bare, "a:b/c" would read back with the scheme "a"; the expected "./" puts a slash
  // before the colon.
  relativeColon.path = "a:b/c"s;
  Url staleRaw;
  staleRaw.scheme = "http"s;
  staleRaw.host = "h"s;
  staleRaw.path = "/new"s;
  // The raw path counts only as a spelling of path. "/old" does not decode to "/new", so it is
  // ignored and the decoded field wins.
  staleRaw.rawPath = "/old"s;
  Url pathWithoutSlash;
  pathWithoutSlash.scheme = "http"s;
  pathWithoutSlash.host = "h"s;
  // A path after a host needs a slash between them, or "p" would join the host name. The '?' and
  // '#' are data here and must be escaped, or they would start a query and a fragment.
  pathWithoutSlash.path = "p?#"s;
  Url userinfo;
  userinfo.scheme = "http"s;
  userinfo.host = "h"s;
  userinfo.hasUserinfo = true;
  // Bare '@', '/', ':' or '?' here would shift where the username, password and host end.
  userinfo.username = "a@b/c"s;
  userinfo.hasPassword = true;
  userinfo.password = "p:w?"s;
  const Case cases[] = {
      {relativeColon, "./a:b/c"},
      {staleRaw, "http://h/new"},
      {pathWithoutSlash, "http://h/p%3F%23"},
      {userinfo, "http://a%40b%2Fc:p%3Aw%3F@h"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(writeUrl(c.url), c.written);
  }
}

}  // namespace
}  // namespace kv::rules
