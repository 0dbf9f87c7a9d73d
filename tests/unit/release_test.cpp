/*
 * Runs the release check against a real HTTP server on the loopback interface, and calls the rule
 * functions behind such a check directly with tables of inputs. A server test registers replies by
 * path, passes checkForUpdate a base address under which /api/v1/release is fetched, and compares
 * the answered flag, the version and the download address. A reply has to be registered before the
 * check that fetches it, because an unknown path answers 404. Expected addresses and bodies carry
 * markers that are filled in at run time, since the origin is asked of the server that is running.
 */
#include "rules/release.hpp"
#include "net/release_check.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "loopback_server.hpp"

namespace kv::rules {
namespace {

using net::CheckContext;
using net::checkForUpdate;
using net::HttpClient;

using namespace std::chrono_literals;

// What the loopback site answers on one path.
struct Reply {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  std::string location;  // sent as Location when not empty
  bool stall = false;    // send the headers, then hold the body back until released
};

Reply document(std::string body, int status = 200, std::string contentType = "application/json") {
  Reply reply;
  reply.status = status;
  reply.body = std::move(body);
  reply.contentType = std::move(contentType);
  return reply;
}

// An empty location sends the redirect status with no Location header at all, which the /nowhere
// case relies on.
Reply redirectTo(int status, std::string location) {
  Reply reply;
  reply.status = status;
  reply.location = std::move(location);
  return reply;
}

Reply stalled(std::string body) {
  Reply reply = document(std::move(body));
  reply.stall = true;
  return reply;
}

// A real HTTP server on 127.0.0.1 for one test. Every path that was not given a reply
// answers 404, and a request without "Accept: application/json" gets 406.
class LoopbackSite {
 public:
  // The handler captures this, so the site has to stay at one address; the mutex member already
  // rules out copying and moving it. The handler is registered before the server starts, so the
  // first request finds it in place.
  LoopbackSite() {
    server_.server().Get(".*", [this](const httplib::Request& request,
                                      httplib::Response& response) { answer(request, response); });
    server_.start();
  }

  std::string origin() const { return server_.origin(); }
  std::string host() const { return server_.host(); }

  // Replaces an earlier reply for the same path, so a test can serve one document after another at
  // one address. It may be called while the server runs.
  void on(const std::string& path, Reply reply) {
    std::lock_guard lock(mutex_);
    replies_[path] = std::move(reply);
  }

 private:
  void answer(const httplib::Request& request, httplib::Response& response) {
    // The reply is copied out under the lock and used after it is released, so a later call to
    // on() cannot change it while the response is being built.
    std::optional<Reply> reply;
    {
      std::lock_guard lock(mutex_);
      if (auto found = replies_.find(request.path); found != replies_.end()) reply = found->second;
    }
    // This comes before the header check, so an unregistered path gives 404 whatever the request's
    // headers are.
    if (!reply) {
      response.status = 404;
      return;
    }
    // The whole header value is compared, so a longer list such as "application/json, text/html"
    // gets 406 too. Cases that expect an answer therefore also check the header the client sends.
    if (request.get_header_value("Accept") != "application/json") {
      response.status = 406;
      return;
    }
    response.status = reply->status;
    if (!reply->location.empty()) response.set_header("Location", reply->location);
    if (!reply->stall) {
      response.set_content(reply->body, reply->contentType.c_str());
      return;
    }
    // The provider runs after this handler has returned, when the local reply is gone, so it holds
    // its own copy of the body.
    response.set_chunked_content_provider(
        reply->contentType, [this, body = reply->body](size_t, httplib::DataSink& sink) {
          // Long past any time-out the client under test is given; released at teardown.
          server_.waitUnlessClosing(20s);
          sink.write(body.data(), body.size());
          sink.done();
          return true;
        });
  }

  // Guards replies_, which the test's thread writes and the server's handler threads read.
  std::mutex mutex_;
  std::map<std::string, Reply> replies_;
  LoopbackServer server_;  // last: stopped before what its handlers use goes away
};

// An expectation left as {} means no update and not answered. {std::nullopt, "", true} means the
// site gave a usable answer but had nothing newer to offer.
struct Expected {
  std::optional<std::string> latest;  // nothing: no update
  // Compared only when latest is set.
  std::string url;  // "{site}": the base the check was given; "{origin}": the server
  bool answered = false;
};

// The version the checks claim to be running unless a row names another: 0.37.0 is newer, while
// 0.35.9 is older.
constexpr std::string_view kRunning = "0.36.1";
// The address expected when an update is found but no installer address is accepted for the
// platform.
constexpr std::string_view kDownloads = "{site}/downloads";

std::string fill(std::string text, std::string_view marker, std::string_view value) {
  for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at)) {
    text.replace(at, marker.size(), value);
    // The search goes on behind the inserted value, so a value that contains the marker itself is
    // not expanded again.
    at += value.size();
  }
  return text;
}

// Origin may be left empty when the expected address has no {origin} marker.
void expectResult(const CheckResult& result, const Expected& expected, const std::string& site,
                  const std::string& origin = "") {
  EXPECT_EQ(result.answered, expected.answered);
  if (!expected.latest) {
    EXPECT_EQ(result.update, nullptr);
    return;
  }
  // A failed ASSERT leaves only this helper, before the null pointer is read; the calling loop
  // goes on to its next case.
  ASSERT_NE(result.update, nullptr);
  EXPECT_EQ(result.update->latestVersion, *expected.latest);
  EXPECT_EQ(result.update->downloadUrl,
            fill(fill(expected.url, "{site}", site), "{origin}", origin));
}

// Serves each body as the release document of a site of its own and checks the outcome.
struct DocumentCase {
  std::string body;  // "{origin}" stands for the server's scheme, host and port
  Expected expected;
  // The defaults from here on let a row give just a body and an expectation. Members are filled in
  // order, so a row that sets the platform has to spell out the status and the current version as
  // well.
  int status = 200;
  std::string current = std::string(kRunning);
  std::string platform = "darwin";
};

// One server serves the whole table, with a path for each row: row 3 is published at
// /case3/api/v1/release and checked with the base origin/case3. A row thus cannot be answered with
// another row's document.
void runDocumentCases(const std::vector<DocumentCase>& cases) {
  LoopbackSite site;
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    const std::string path = "/case" + std::to_string(i);
    // Filled before it is served, because the client has to see a real address with the server's
    // port in it.
    const std::string body = fill(c.body, "{origin}", site.origin());
    site.on(path + "/api/v1/release", document(body, c.status));
    const std::string base = site.origin() + path;
    // The rows share the same assertion lines, so the trace is what tells which one failed.
    SCOPED_TRACE("status " + std::to_string(c.status) + ", body " + body);
    // No client and an empty context are passed, so these checks run with the function's own
    // defaults.
    expectResult(checkForUpdate({}, nullptr, base, c.current, c.platform), c.expected, base,
                 site.origin());
  }
}

// Names no files, so a check that accepts it offers the downloads page.
const std::string kNewer = R"({"tag":"v0.37.0"})";

// Only status 200 counts here: 203 and 204 go unanswered even with a newer release in the body. A
// lower-case leading v is dropped from the reported version, a capital V is not accepted, and
// surrounding spaces are kept in the result. 0.36.1-rc9 is not newer than 0.36.1, and a running
// version that is no number, such as dev-build, is answered without an update.
TEST(CheckForUpdate, AnswersPerStatusAndTag) {
  runDocumentCases({
      {kNewer, {"0.37.0", std::string(kDownloads), true}},
      {kNewer, {}, 204},
      {kNewer, {}, 304},
      {kNewer, {}, 404},
      {kNewer, {}, 500},
      {kNewer, {}, 203},
      {"null", {}},
      {R"({"version":"0.37.0"})", {}},
      {R"({"tag":""})", {}},
      {R"({"tag":null})", {}},
      {R"({"tag":"latest"})", {}},
      {R"({"tag":"V0.37.0"})", {}},
      {R"({"tag":"v0.36.1"})", {std::nullopt, "", true}},
      {R"({"tag":"0.36.1-rc9"})", {std::nullopt, "", true}},
      {R"({"tag":"v0.35.9"})", {std::nullopt, "", true}},
      {kNewer, {std::nullopt, "", true}, 200, "dev-build"},
      {R"({"tag":"v0.37.0-beta"})", {"0.37.0-beta", std::string(kDownloads), true}},
      {R"({"tag":"0.37.0+7"})", {"0.37.0+7", std::string(kDownloads), true}},
      {R"({"tag":" v0.37.0 "})", {" v0.37.0 ", std::string(kDownloads), true}},
      {R"({"tag":"v0.37.0","files":null})", {"0.37.0", std::string(kDownloads), true}},
  });
}

// An installer address is passed on exactly as written, query and fragment included. When it is
// refused, empty or listed for another platform only, the update is still reported and the
// downloads page takes its place.
TEST(CheckForUpdate, OffersTheInstallerOnlyFromTheSiteItself) {
  // Name and address are pasted into the JSON without escaping, so neither may hold a quote or a
  // backslash.
  const auto withFile = [](const std::string& name, const std::string& address) {
    return R"({"tag":"v0.37.0","files":{")" + name + R"(":")" + address + R"("}})";
  };
  const std::string mac = "kestravane-macos.dmg";
  const std::string linux = "kestravane-linux-amd64.tar.xz";
  // The first two rows both list the macOS file. The second asks as linux, finds no file of its
  // own and falls back to the downloads page.
  runDocumentCases({
      {withFile(mac, "{origin}/dl/k.dmg?x=1#y"), {"0.37.0", "{origin}/dl/k.dmg?x=1#y", true}},
      {withFile(mac, "{origin}/dl/k.dmg"),
       {"0.37.0", std::string(kDownloads), true},
       200,
       "0.36.1",
       "linux"},
      {withFile(linux, "{origin}/dl/k.tar.xz"),
       {"0.37.0", "{origin}/dl/k.tar.xz", true},
       200,
       "0.36.1",
       "linux"},
      {withFile(mac, "http://127.0.0.2/dl/k.dmg"), {"0.37.0", std::string(kDownloads), true}},
      {withFile(mac, "/dl/k.dmg"), {"0.37.0", std::string(kDownloads), true}},
      {withFile(mac, "ftp://127.0.0.1/dl/k.dmg"), {"0.37.0", std::string(kDownloads), true}},
      {withFile(mac, ""), {"0.37.0", std::string(kDownloads), true}},
      {R"({"tag":"v0.37.0","files":{"kestravane-macos.dmg":null}})",
       {"0.37.0", std::string(kDownloads), true}},
  });
  // The sender's scheme may differ from the base's; the host with its port may not.
  LoopbackSite site;
  // Nothing listens for https here and nothing needs to: the address is only compared and handed
  // back, not fetched.
  const std::string secure = "https://" + site.host() + "/dl/k.dmg";
  site.on("/api/v1/release", document(withFile(mac, secure)));
  expectResult(checkForUpdate({}, nullptr, site.origin(), kRunning, "darwin"),
               {"0.37.0", secure, true}, site.origin());
}

// A wrong type under a key that is read spoils the document even if the tag is good, and that
// includes entries of files meant for other platforms. Null is not a wrong type. Parsing stops at
// the end of the first value, so a note after it does no harm, while a trailing comma inside it or
// a byte order mark before it does.
TEST(CheckForUpdate, RejectsTheWholeDocumentForAWrongTypeAnywhereItIsRead) {
  runDocumentCases({
      {R"({"tag":370})", {}},
      {R"({"tag":true})", {}},
      {R"({"tag":["v0.37.0"]})", {}},
      {R"({"tag":{"v":"v0.37.0"}})", {}},
      {R"({"tag":"v0.37.0","version":37})", {}},
      {R"({"version":{},"tag":"v0.37.0"})", {}},
      {R"({"tag":"v0.37.0","version":false})", {}},
      {R"({"tag":"v0.37.0","files":"x"})", {}},
      {R"({"tag":"v0.37.0","files":[]})", {}},
      {R"({"tag":"v0.37.0","files":{"kestravane-macos.dmg":1}})", {}},
      {R"({"tag":"v0.37.0","files":{"other":{"a":"b"}}})", {}},
      {R"({"tag":"v0.37.0","files":{"other":["x"]}})", {}},
      {R"([{"tag":"v0.37.0"}])", {}},
      {R"("v0.37.0")", {}},
      {"37", {}},
      {"", {}},
      {R"({"tag":"v0.37.0")", {}},
      {R"({"tag":"v0.37.0",})", {}},
      {"{'tag':'v0.37.0'}", {}},
      {"\xEF\xBB\xBF" + kNewer, {}},
      {R"({"tag":"v0.37.0"} // note)", {"0.37.0", std::string(kDownloads), true}},
      // Keys nothing reads may hold anything, nested as deep as it likes.
      {R"({"notes":{"tag":5,"files":[1,{"version":true}]},"tag":"v0.37.0","n":[[null]]})",
       {"0.37.0", std::string(kDownloads), true}},
      {" \r\n\t" + kNewer, {"0.37.0", std::string(kDownloads), true}},
  });
}

TEST(CheckForUpdate, MatchesKeysByCaseFoldingAndAppliesThemInOrder) {
  runDocumentCases({
      {R"({"TAG":"v0.37.0"})", {"0.37.0", std::string(kDownloads), true}},
      {R"({"Tag":"v0.37.0"})", {"0.37.0", std::string(kDownloads), true}},
      {R"({"\u0054ag":"v0.37.0"})", {"0.37.0", std::string(kDownloads), true}},
      {R"({"tags":"v0.37.0"})", {}},
      {R"({"tag":"v0.37.0","VERſION":1})", {}},
      {R"({"tag":"v0.37.0","ver\u017fion":[]})", {}},
      {R"({"tag":"v0.37.0","fileſ":{"kestravane-macos.dmg":"{origin}/k"}})",
       {"0.37.0", "{origin}/k", true}},
      // The Kelvin sign folds to "k", which none of the keys holds.
      {R"({"tag":"v0.37.0","ta\u212A":1,"\u212Aestravane":[]})",
       {"0.37.0", std::string(kDownloads), true}},
      {R"({"taG":"v0.37.0","tag":"v0.36.0"})", {std::nullopt, "", true}},
      {R"({"tag":"v0.36.0","TAG":"v0.38.0"})", {"0.38.0", std::string(kDownloads), true}},
      {R"({"tag":"v0.37.0","Tag":null})", {"0.37.0", std::string(kDownloads), true}},
      {R"({"tag":"v0.37.0","tag":5,"tag":"v0.38.0"})", {}},
      {R"({"version":"x","tag":"v0.37.0","Version":7})", {}},
      {R"({"files":{"kestravane-macos.dmg":"{origin}/a"},"tag":"v0.37.0","Files":{"b":"c"}})",
       {"0.37.0", "{origin}/a", true}},
      {R"({"files":{"kestravane-macos.dmg":"{origin}/a"},"files":{"kestravane-macos.dmg":"{origin}/b"},"tag":"v0.37.0"})",
       {"0.37.0", "{origin}/b", true}},
      {R"({"files":{"kestravane-macos.dmg":"{origin}/a"},"files":null,"tag":"v0.37.0"})",
       {"0.37.0", std::string(kDownloads), true}},
      {R"({"files":{"kestravane-macos.dmg":"{origin}/a","kestravane-macos.dmg":null},"tag":"v0.37.0"})",
       {"0.37.0", std::string(kDownloads), true}},
      {R"({"files":null,"files":{"kestravane-macos.dmg":"{origin}/a"},"tag":"v0.37.0"})",
       {"0.37.0", "{origin}/a", true}},
  });
}

// A second files object is merged into the first: a=1, b=2 followed by b=3, c=4 gives a=1, b=3,
// c=4. Null entries become empty strings, and a null document decodes to an empty release instead
// of failing.
TEST(DecodeRelease, KeepsEveryFieldAsTheLastKeyLeftIt) {
  struct Case {
    std::string body;
    // Nothing means that decoding has to fail, which differs from a release whose fields are all
    // empty.
    std::optional<ReleaseInfo> expected;
  };
  const auto info = [](std::string version, std::string tag,
                       std::map<std::string, std::string> files) {
    return ReleaseInfo{std::move(version), std::move(tag), std::move(files)};
  };
  // The case with a NUL in its tag builds the expected string with an explicit length of 3,
  // because a plain literal would end at the NUL and leave just "a".
  const Case cases[] = {
      {"null", info("", "", {})},
      {"{}", info("", "", {})},
      {R"({"version":"0.37.0","tag":"v0.37.0","files":{"a":"1","b":null}})",
       info("0.37.0", "v0.37.0", {{"a", "1"}, {"b", ""}})},
      {R"({"files":{"a":"1","b":"2"},"FILES":{"b":"3","c":"4"}})",
       info("", "", {{"a", "1"}, {"b", "3"}, {"c", "4"}})},
      {R"({"version":"1","VERSION":null,"version":"2"})", info("2", "", {})},
      {R"({"tag":"a\u0000b"})", info("", std::string("a\0b", 3), {})},
      {R"({"tag":"v0.37.0"}{"tag":5})", info("", "v0.37.0", {})},
      {"nul", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto decoded = decodeRelease(c.body);
    // Ends the test on a mismatch, so below this line the decoded and the expected value are
    // either both present or both absent.
    ASSERT_EQ(decoded.has_value(), c.expected.has_value()) << c.body;
    if (!decoded) continue;
    EXPECT_EQ(decoded->version, c.expected->version) << c.body;
    EXPECT_EQ(decoded->tag, c.expected->tag) << c.body;
    EXPECT_EQ(decoded->files, c.expected->files) << c.body;
  }
}

// A document whose value ends at byte valueEnd, followed by trailing bytes.
std::string documentEndingAt(size_t valueEnd, size_t trailing) {
  const std::string head = R"({"tag":"v0.37.0","pad":")";
  const std::string tail = R"("})";
  return head + std::string(valueEnd - head.size() - tail.size(), 'x') + tail +
         std::string(trailing, 'z');
}

// The limit applies to where the value ends, not to the size of the body: a value ending exactly
// at the limit is read even with 4 MiB behind it, and one byte more is refused even with nothing
// behind it.
TEST(CheckForUpdate, ReadsTheValueOnlyWithinTheBodyLimit) {
  struct Case {
    size_t valueEnd;
    size_t trailing;
    std::string contentType;  // httplib compresses JSON, not octet streams
    bool answered;
  };
  const Case cases[] = {
      {releaseBodyLimit, 0, "application/json", true},
      {releaseBodyLimit, 4 << 20, "application/json", true},
      {releaseBodyLimit, 1, "application/octet-stream", true},
      {releaseBodyLimit, 4 << 20, "application/octet-stream", true},
      {releaseBodyLimit + 1, 0, "application/json", false},
      {releaseBodyLimit + 1, 4 << 20, "application/json", false},
      {releaseBodyLimit + 1, 0, "application/octet-stream", false},
      {4 << 20, 0, "application/json", false},
  };
  LoopbackSite site;
  for (const auto& c : cases) {
    SCOPED_TRACE("value ends at " + std::to_string(c.valueEnd) + ", then " +
                 std::to_string(c.trailing) + " bytes of " + c.contentType);
    // The same path is used for each case, so this replaces the document of the case before.
    site.on("/api/v1/release",
            document(documentEndingAt(c.valueEnd, c.trailing), 200, c.contentType));
    const auto result = checkForUpdate({}, nullptr, site.origin(), kRunning, "darwin");
    EXPECT_EQ(result.answered, c.answered);
    // The tag is newer than the running version, so an update has to be there exactly when the
    // document was answered.
    EXPECT_EQ(result.update != nullptr, c.answered);
  }
  // The decoder keeps the same bound when it is called directly with a complete body, without any
  // transfer to cut it short.
  EXPECT_TRUE(decodeRelease(documentEndingAt(releaseBodyLimit, 10)).has_value());
  EXPECT_FALSE(decodeRelease(documentEndingAt(releaseBodyLimit + 1, 10)).has_value());
}

// Starting at /hop10 takes ten redirects and succeeds; /hop11 needs an eleventh and goes
// unanswered.
TEST(CheckForUpdate, FollowsUpToTenRedirects) {
  LoopbackSite site;
  // /hopN/api/v1/release sends the client on to /hop(N-1)/...; /hop0 answers.
  for (int hops = 1; hops <= 11; ++hops) {
    // Odd hops use 302 and even ones 301, so a long chain mixes both. The locations are paths
    // without a host, which the client has to resolve against the address it is at.
    site.on(
        "/hop" + std::to_string(hops) + "/api/v1/release",
        redirectTo(hops % 2 ? 302 : 301, "/hop" + std::to_string(hops - 1) + "/api/v1/release"));
  }
  site.on("/hop0/api/v1/release", document(kNewer));
  // A full address in Location, in contrast to the bare paths of the hops.
  site.on("/away/api/v1/release", redirectTo(307, site.origin() + "/hop0/api/v1/release"));
  site.on("/file/api/v1/release", redirectTo(302, "file:///etc/hostname"));
  // Sent without a Location header, so there is nowhere to go on to and the check ends unanswered.
  site.on("/nowhere/api/v1/release", redirectTo(302, ""));

  struct Case {
    std::string path;
    bool answered;
  };
  const Case cases[] = {
      {"/hop1", true}, {"/hop10", true}, {"/hop11", false},
      {"/away", true}, {"/file", false}, {"/nowhere", false},
  };
  for (const auto& c : cases) {
    const auto result = checkForUpdate({}, nullptr, site.origin() + c.path, kRunning, "darwin");
    EXPECT_EQ(result.answered, c.answered) << c.path;
    if (c.answered) {
      ASSERT_NE(result.update, nullptr) << c.path;
      // The download address is built from the base the caller gave, not where it ended.
      EXPECT_EQ(result.update->downloadUrl, site.origin() + c.path + "/downloads");
    }
  }
}

// Trailing slashes of the base are dropped before the path is added. Only /api/v1/release is
// registered, so a request for ////api/v1/release would get 404 and the "///" row would fail.
TEST(CheckForUpdate, BuildsTheRequestFromTheBaseOrGivesUp) {
  LoopbackSite site;
  site.on("/api/v1/release", document(kNewer));
  struct Case {
    std::string base;
    bool answered;
  };
  // The rows without a scheme, with another scheme or without a usable host must end as unanswered
  // and not as an exception, since nothing here catches one.
  const Case cases[] = {
      {site.origin(), true},
      {site.origin() + "/", true},
      {site.origin() + "///", true},
      {"", false},
      {"/", false},
      {site.host(), false},
      {"ftp://" + site.host(), false},
      {"http://[::1", false},
      // libcurl would stop reading at the NUL and fetch the document all the same.
      {site.origin() + "/api/v1/release" + std::string(1, '\0'), false},
      {"http:///api", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(checkForUpdate({}, nullptr, c.base, kRunning, "darwin").answered, c.answered)
        << "base: " << c.base;
  }
  // The address offered is built from the base without its trailing slashes.
  const auto result = checkForUpdate({}, nullptr, site.origin() + "//", kRunning, "darwin");
  ASSERT_NE(result.update, nullptr);
  EXPECT_EQ(result.update->downloadUrl, site.origin() + "/downloads");
}

// The server sends its headers and then holds the body back for far longer than the
// client's own time-out; only the caller's context can end the exchange in time. If it
// failed to, the held-back newer release would arrive and be reported.
TEST(CheckForUpdate, EndsAStalledExchangeWhenTheCallerStopsOrTheDeadlinePasses) {
  LoopbackSite site;
  site.on("/api/v1/release", stalled(kNewer));
  // Longer than the 20 seconds the server holds the body back, so the client's own time-out cannot
  // be what ends the exchange.
  const HttpClient patient{.timeout = 60s};

  {
    SCOPED_TRACE("deadline");
    CheckContext context;
    // The deadline is a point in time and not a duration, so it is taken right before the call.
    context.deadline = std::chrono::steady_clock::now() + 300ms;
    const auto result = checkForUpdate(context, &patient, site.origin(), kRunning, "darwin");
    EXPECT_FALSE(result.answered);
    EXPECT_EQ(result.update, nullptr);
  }
  {
    SCOPED_TRACE("stop token");
    std::stop_source stop;
    // Declared after the stop source it refers to, so at the end of the block the thread is joined
    // before the source is destroyed.
    std::jthread stopper([&stop] {
      // The delay lets the call begin first, so the stop arrives during the exchange; the last
      // block covers a stop that came earlier.
      std::this_thread::sleep_for(300ms);
      stop.request_stop();
    });
    CheckContext context;
    context.stop = stop.get_token();
    const auto result = checkForUpdate(context, &patient, site.origin(), kRunning, "darwin");
    EXPECT_FALSE(result.answered);
    EXPECT_EQ(result.update, nullptr);
  }
  {
    SCOPED_TRACE("stopped before the call");
    std::stop_source stop;
    stop.request_stop();
    // This path answers at once with a newer release, so only the stop already requested can leave
    // the check unanswered.
    site.on("/ready/api/v1/release", document(kNewer));
    CheckContext context;
    context.stop = stop.get_token();
    EXPECT_FALSE(
        checkForUpdate(context, &patient, site.origin() + "/ready", kRunning, "darwin").answered);
  }
}

// Platform names are matched exactly. Anything else, including an empty name, "Darwin" or "windows
// " with a space, gets the Linux archive.
TEST(InstallerFileFor, NamesTheInstallerPerPlatform) {
  const std::pair<std::string, std::string> cases[] = {
      {"darwin", "kestravane-macos.dmg"},          {"windows", "kestravane-windows-setup.exe"},
      {"linux", "kestravane-linux-amd64.tar.xz"},  {"", "kestravane-linux-amd64.tar.xz"},
      {"Darwin", "kestravane-linux-amd64.tar.xz"}, {"windows ", "kestravane-linux-amd64.tar.xz"},
  };
  for (const auto& [platform, file] : cases)
    EXPECT_EQ(installerFileFor(platform), file) << platform;
}

// The host and port are compared as text: no default port is filled in, so :443 differs from no
// port, and a capital letter in the host makes a difference. The scheme may be http or https in
// any case and need not equal the base's.
TEST(IsOnSiteHost, AcceptsOnlyHttpAddressesOnTheBaseHostAsWritten) {
  struct Case {
    std::string candidate;
    std::string base;
    bool expected;
  };
  const std::string base = "https://kestravane.eu";
  const Case cases[] = {
      {"https://kestravane.eu/dl/k.dmg", base, true},
      {"https://kestravane.eu:8443/dl/k.dmg", "https://kestravane.eu:8443/app", true},
      {"http://kestravane.eu/dl/k.dmg", base, true},
      {"HTTPS://kestravane.eu/dl/k.dmg", base, true},
      {"https://user@kestravane.eu/dl/k.dmg", base, true},
      {"https://cdn.kestravane.eu/dl/k.dmg", base, false},
      {"https://kestravane.eu.example/dl/k.dmg", base, false},
      {"https://kestravane.eu@evil.example/dl/k.dmg", base, false},
      {"/dl/k.dmg", base, false},
      {"//kestravane.eu/dl/k.dmg", base, false},
      {"https://kestravane.eu:443/dl/k.dmg", base, false},
      {"https://kestravane.eu/dl/k.dmg", "https://kestravane.eu:443", false},
      {"ftp://kestravane.eu/dl/k.dmg", base, false},
      {"javascript://kestravane.eu/%0Aalert(1)", base, false},
      {"https://KestraVane.eu/dl/k.dmg", base, false},
      {"https://kes travane.eu/dl/k.dmg", base, false},
      {"https://kestravane.eu/dl/k.dmg", "https://kes travane.eu", false},
      {"https://kestravane.eu/dl/k.dmg", "kestravane.eu", false},
      {"", base, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isOnSiteHost(c.candidate, c.base), c.expected) << c.candidate << " on " << c.base;
  }
}

// isOnSiteHost keeps its own comparison; the installer of an https site must come over https.
TEST(UpdateFromRelease, OffersAnHttpsSitesInstallerOnlyOverHttps) {
  struct Case {
    std::string base;
    std::string installer;
    // False means that the update is still reported but with another address than the installer's.
    bool offered;
  };
  const Case cases[] = {
      {"https://kestravane.eu", "https://kestravane.eu/dl/k.tar.xz", true},
      {"https://kestravane.eu", "HTTPS://kestravane.eu/dl/k.tar.xz", true},
      {"https://kestravane.eu", "http://kestravane.eu/dl/k.tar.xz", false},
      {"HTTPS://kestravane.eu/", "http://kestravane.eu/dl/k.tar.xz", false},
      {"http://kestravane.eu", "http://kestravane.eu/dl/k.tar.xz", true},
      {"http://kestravane.eu", "https://kestravane.eu/dl/k.tar.xz", true},
  };
  for (const auto& c : cases) {
    // The file name has to be the one for the platform passed below, or the installer would be
    // ignored in every row.
    const std::string body =
        R"({"tag":"v0.37.0","files":{"kestravane-linux-amd64.tar.xz":")" + c.installer + R"("}})";
    const auto result = updateFromRelease(body, c.base, kRunning, "linux");
    ASSERT_NE(result.update, nullptr) << c.installer;
    // Compares two booleans, so the message adds the address actually offered; a failure would
    // otherwise show only true and false.
    EXPECT_EQ(result.update->downloadUrl == c.installer, c.offered)
        << c.installer << " from " << c.base << ": " << result.update->downloadUrl;
  }
}

TEST(MayFollowReleaseRedirect, GoesOnToWebAddressesButNeverFromHttpsDownToHttp) {
  struct Case {
    std::string from;
    std::string to;
    bool follows;
  };
  const Case cases[] = {
      {"https://kestravane.eu/api/v1/release", "https://cdn.kestravane.eu/release", true},
      {"https://kestravane.eu/api/v1/release", "http://kestravane.eu/api/v1/release", false},
      {"https://kestravane.eu/api/v1/release", "HTTP://kestravane.eu/api/v1/release", false},
      {"http://kestravane.eu/api/v1/release", "https://kestravane.eu/api/v1/release", true},
      {"http://kestravane.eu/api/v1/release", "http://127.0.0.1:8080/release", true},
      {"http://kestravane.eu/api/v1/release", "file:///etc/hostname", false},
      {"https://kestravane.eu/api/v1/release", "ftp://kestravane.eu/release", false},
      {"https://kestravane.eu/api/v1/release", "/relative/release", false},
      {"https://kestravane.eu/api/v1/release", "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(mayFollowReleaseRedirect(c.from, c.to), c.follows) << c.from << " -> " << c.to;
}

}  // namespace
}  // namespace kv::rules
