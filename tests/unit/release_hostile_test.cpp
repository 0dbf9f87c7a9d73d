// The release check against peers that misbehave on purpose: each must end by the caller's
// deadline as (no update, not answered), without holding more than a bounded amount of memory.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "loopback_server.hpp"
#include "net/release_check.hpp"
#include "rules/release.hpp"

namespace kv::rules {
namespace {

using net::CheckContext;
using net::checkForUpdate;
using net::HttpClient;

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kRunning = "0.36.1";
constexpr std::size_t kMiB = 1024 * 1024;

// A release document naming 0.37.0 whose value closes only after `padding` filler bytes:
// small padding makes a good document, large padding one that ends past the body limit.
struct PaddedDocument {
  std::string_view head = R"({"tag":"v0.37.0","pad":")";
  std::size_t padding = 0;
  std::string_view tail = R"("})";

  std::size_t size() const { return head.size() + padding + tail.size(); }
  char at(std::size_t offset) const {
    if (offset < head.size()) return head[offset];
    if (offset < head.size() + padding) return 'x';
    return tail[offset - head.size() - padding];
  }
  // Up to `room` bytes from offset into out; the count written.
  std::size_t copy(std::size_t offset, char* out, std::size_t room) const {
    const std::size_t count = std::min(room, size() - std::min(offset, size()));
    for (std::size_t i = 0; i < count; ++i) out[i] = at(offset + i);
    return count;
  }
};

// The document as a gzip stream, made a block at a time so only the compressed form is held.
std::string gzipped(const PaddedDocument& document) {
  struct Deflater {
    z_stream stream{};
    bool ready = deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9,
                              Z_DEFAULT_STRATEGY) == Z_OK;
    ~Deflater() {
      if (ready) deflateEnd(&stream);
    }
  } deflater;
  if (!deflater.ready) return {};
  std::string out;
  std::string block(64 * 1024, '\0');
  std::string compressed(64 * 1024, '\0');
  for (std::size_t offset = 0;;) {
    const std::size_t count = document.copy(offset, block.data(), block.size());
    offset += count;
    const int flush = offset == document.size() ? Z_FINISH : Z_NO_FLUSH;
    deflater.stream.next_in = reinterpret_cast<Bytef*>(block.data());
    deflater.stream.avail_in = static_cast<uInt>(count);
    int status = Z_OK;
    do {
      deflater.stream.next_out = reinterpret_cast<Bytef*>(compressed.data());
      deflater.stream.avail_out = static_cast<uInt>(compressed.size());
      status = deflate(&deflater.stream, flush);
      out.append(compressed.data(), compressed.size() - deflater.stream.avail_out);
    } while (deflater.stream.avail_out == 0);
    if (flush == Z_FINISH) return status == Z_STREAM_END ? out : std::string();
  }
}

// A TCP socket on 127.0.0.1 that is bound but never listens (connections are refused) or
// listens but never accepts (connections open, and nothing is ever read or answered).
class BareSocket {
 public:
  explicit BareSocket(bool listening) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        (listening && listen(fd_, 8) != 0) ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
  }
  ~BareSocket() {
    if (fd_ >= 0) close(fd_);
  }
  BareSocket(const BareSocket&) = delete;
  BareSocket& operator=(const BareSocket&) = delete;

  int port() const { return port_; }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_;
  int port_ = 0;
};

// The hostile site: every path below answers in its own bad way.
class HostileSite {
 public:
  HostileSite(std::string bombBody, std::string refusingOrigin, std::string silentOrigin) {
    httplib::Server& server = server_.server();
    const std::string release = "/api/v1/release";

    // One byte of a good document a second: complete after half a minute.
    server.Get("/drip" + release, [this](const httplib::Request&, httplib::Response& response) {
      response.set_chunked_content_provider(
          "application/json",
          [this](std::size_t offset, httplib::DataSink& sink) { return drip(offset, sink); });
    });

    // 100 MB, streamed from a generator: the server never holds the body either.
    server.Get("/huge" + release, [](const httplib::Request&, httplib::Response& response) {
      const PaddedDocument document{.padding = 100 * kMiB};
      response.set_content_provider(
          document.size(), "application/octet-stream",
          [document](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            char block[16 * 1024];
            const std::size_t count = document.copy(offset, block, std::min(length, sizeof block));
            return sink.write(block, count);
          });
    });

    // A small body that inflates far past the limit. Sent as an octet stream so that the
    // server leaves the body as it is and the header is the only encoding.
    server.Get("/bomb" + release,
               [body = std::move(bombBody)](const httplib::Request&, httplib::Response& response) {
                 response.set_header("Content-Encoding", "gzip");
                 response.set_content(body, "application/octet-stream");
               });

    const auto redirect = [&server, &release](const std::string& from, std::string to, int status) {
      server.Get(from + release, [to = std::move(to), status](const httplib::Request&,
                                                              httplib::Response& response) {
        response.set_redirect(to, status);
      });
    };
    redirect("/loop-a", "/loop-b" + release, 302);
    redirect("/loop-b", "/loop-a" + release, 307);
    redirect("/to-refusing", refusingOrigin + release, 302);
    redirect("/to-silent", silentOrigin + release, 301);

    server_.start();
  }

  std::string origin() const { return server_.origin(); }

  // Adds a handler for a further path before any request is made.
  template <typename Handler>
  void on(const std::string& path, Handler handler) {
    server_.server().Get(path, std::move(handler));
  }

 private:
  bool drip(std::size_t offset, httplib::DataSink& sink) {
    const PaddedDocument document;
    if (offset == document.size()) {
      sink.done();
      return true;
    }
    const char byte = document.at(offset);
    return sink.write(&byte, 1) && !server_.waitUnlessClosing(1s);
  }

  LoopbackServer server_;
};

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"); nothing when unreadable.
std::optional<std::size_t> statusBytes(std::string_view field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (!line.starts_with(field) || line.size() <= field.size() || line[field.size()] != ':') {
      continue;
    }
    return std::stoull(line.substr(field.size() + 1)) * 1024;
  }
  return std::nullopt;
}

// Starts a new peak: VmHWM is set back to the present resident size.
bool resetPeakResident() {
  std::ofstream clearRefs("/proc/self/clear_refs");
  clearRefs << "5";
  clearRefs.flush();
  return clearRefs.good();
}

TEST(CheckUpdateAgainstHostilePeers, EndsByTheDeadlineWithNothingAndBoundedMemory) {
  const std::string bomb = gzipped(PaddedDocument{.padding = 64 * kMiB});
  ASSERT_FALSE(bomb.empty());
  const BareSocket refusing(/*listening=*/false);
  const BareSocket silent(/*listening=*/true);
  ASSERT_NE(refusing.port(), 0);
  ASSERT_NE(silent.port(), 0);
  HostileSite site(bomb, refusing.origin(), silent.origin());

  // The same gzip path with a document inside the limit is read and believed: what the bomb
  // case checks is the limit, not a failure to decode.
  site.on("/gzip-ok/api/v1/release", [](const httplib::Request&, httplib::Response& response) {
    response.set_header("Content-Encoding", "gzip");
    response.set_content(gzipped(PaddedDocument{.padding = 10}), "application/octet-stream");
  });
  const auto good = checkForUpdate({}, nullptr, site.origin() + "/gzip-ok", kRunning, "linux");
  ASSERT_TRUE(good.answered);
  ASSERT_NE(good.update, nullptr);
  EXPECT_EQ(good.update->latestVersion, "0.37.0");

  struct Case {
    std::string what;
    std::string base;
  };
  const Case cases[] = {
      {"a body dripped one byte a second", site.origin() + "/drip"},
      {"a 100 MB body", site.origin() + "/huge"},
      {"a gzip body that inflates to 64 MB", site.origin() + "/bomb"},
      {"a redirect loop", site.origin() + "/loop-a"},
      {"a redirect to a port that refuses", site.origin() + "/to-refusing"},
      {"a redirect to a peer that never answers", site.origin() + "/to-silent"},
      {"a peer that never answers", silent.origin()},
  };
  // Far longer than the deadline: only the caller's deadline may end the slow cases.
  const HttpClient patient{.timeout = 60s};
  constexpr auto kDeadline = 2s;
  constexpr auto kSlack = 3s;
  constexpr std::size_t kMemoryBound = 16 * kMiB;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto residentBefore = statusBytes("VmRSS");
    ASSERT_TRUE(residentBefore.has_value());
    ASSERT_TRUE(resetPeakResident());
    const auto started = Clock::now();
    const auto result = checkForUpdate({.stop = {}, .deadline = started + kDeadline}, &patient,
                                       c.base, kRunning, "linux");
    const auto took = Clock::now() - started;
    EXPECT_FALSE(result.answered);
    EXPECT_EQ(result.update, nullptr);
    EXPECT_LT(took, kDeadline + kSlack);
    const auto peak = statusBytes("VmHWM");
    ASSERT_TRUE(peak.has_value());
    EXPECT_LT(*peak - std::min(*peak, *residentBefore), kMemoryBound)
        << "peak resident growth " << (*peak - std::min(*peak, *residentBefore)) / kMiB << " MiB";
  }
}

}  // namespace
}  // namespace kv::rules
