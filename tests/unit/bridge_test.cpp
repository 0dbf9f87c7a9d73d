#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "client/latest_update.hpp"
#include "client/open_in_browser.hpp"
#include "client/page_bridge.hpp"
#include "fake_desktop.hpp"

namespace kv::client {
namespace {

using Opened = std::vector<std::string>;

struct Case {
  std::string message;
  std::optional<std::string> knownUpdateUrl;
  Opened opened;
};

// Posts each message `times` times and returns what reached the browser opener.
Opened post(const Case& c, bool bind, int times = 1) {
  fake::Journal journal;
  OpenInBrowser opener;
  if (bind) {
    opener.bind([&](const std::string& url) -> desktop::Error {
      journal.add(url);
      return "the opener's result is ignored";
    });
  }
  LatestUpdate latestUpdate;
  if (c.knownUpdateUrl)
    latestUpdate.store(
        std::make_shared<const rules::Update>(rules::Update{"0.37.0", *c.knownUpdateUrl}));
  for (int i = 0; i < times; ++i) handlePageMessage(c.message, opener, latestUpdate);
  return journal.events();
}

const std::vector<Case>& cases() {
  static const std::vector<Case> table{
      {"kv:open:https://X/p", {}, {"https://X/p"}},
      {"kv:open:HTTPS://Ex.COM/A", {}, {"https://Ex.COM/A"}},
      {"kv:open:http://X:8080/a?b=c#d", {}, {"http://X:8080/a?b=c#d"}},
      {"kv:open:https://X/a b", {}, {"https://X/a%20b"}},
      {"kv:open:https://X/?q=a b&r=%zz", {}, {"https://X/?q=a b&r=%zz"}},
      {"kv:open:https://X/#a b", {}, {"https://X/#a%20b"}},
      {"kv:open:https://X/#", {}, {"https://X/"}},
      {"kv:open:https://:8080", {}, {"https://:8080"}},
      {"kv:open:", {}, {}},
      {"kv:open:https://", {}, {}},
      {"kv:open:mailto:x@X", {}, {}},
      {"kv:open:file:///etc/passwd", {}, {}},
      {"kv:open:javascript:alert(1)", {}, {}},
      {"kv:open:kestravane://X/p", {}, {}},
      {"kv:open: https://X", {}, {}},
      {"kv:open:/p", {}, {}},
      {"kv:open://X/p", {}, {}},
      {"kv:open:http:X", {}, {}},
      {"kv:open:https://X/%zz", {}, {}},
      {"kv:open:https://X/#%zz", {}, {}},
      {"kv:open:https://a b/", {}, {}},
      {"kv:open:https://X\n", {}, {}},
      {"KV:OPEN:https://X", {}, {}},
      {" kv:open:https://X", {}, {}},
      {"", {}, {}},
      {"hello", "https://X/dl", {}},
      {"kv:update", {}, {}},
      {"kv:update", "https://X/dl/KV Setup.tar.xz", {"https://X/dl/KV Setup.tar.xz"}},
      {"kv:update ", "https://X/dl", {}},
      {"kv:updates", "https://X/dl", {}},
      {"KV:UPDATE", "https://X/dl", {}},
      {"kv:open:kv:update", "https://X/dl", {}},
  };
  return table;
}

TEST(PageBridge, OpensOnlyWhatTheTwoMessageKindsAllow) {
  for (const Case& c : cases()) {
    EXPECT_EQ(post(c, true), c.opened) << c.message;
  }
}

TEST(PageBridge, OpensNothingWhileTheHolderIsEmpty) {
  for (const Case& c : cases()) {
    EXPECT_EQ(post(c, false), Opened{}) << c.message;
  }
}

TEST(PageBridge, TheSameMessageTwiceOpensTwice) {
  EXPECT_EQ(post({"kv:open:https://X/p", {}, {}}, true, 2), (Opened{"https://X/p", "https://X/p"}));
  EXPECT_EQ(post({"kv:update", "https://X/dl", {}}, true, 2),
            (Opened{"https://X/dl", "https://X/dl"}));
}

TEST(PageBridge, ReadsWhatEachMessageAsks) {
  struct Row {
    std::string message;
    PageRequest::Kind kind;
    std::string url;
  };
  const Row rows[] = {
      {"kv:update", PageRequest::Kind::update, ""},
      {"kv:open:https://X/p?q#f", PageRequest::Kind::open, "https://X/p?q#f"},
      {"kv:open:", PageRequest::Kind::open, ""},
      {"kv:open:kv:update", PageRequest::Kind::open, "kv:update"},
      {"kv:update ", PageRequest::Kind::none, ""},
      {"KV:OPEN:https://X", PageRequest::Kind::none, ""},
      {" kv:open:https://X", PageRequest::Kind::none, ""},
      {"hello", PageRequest::Kind::none, ""},
  };
  for (const Row& row : rows) {
    const PageRequest request = readPageMessage(row.message);
    EXPECT_EQ(request.kind, row.kind) << row.message;
    EXPECT_EQ(request.url, row.url) << row.message;
  }
}

// A link handed over as a typed request (a navigation or a window sent to the browser) meets
// the same check as the page's "kv:open:" message, and the same limit.
TEST(PageBridge, ALinkRequestOpensOnlyWhatTheSameMessageWould) {
  for (const Case& c : cases()) {
    if (!c.message.starts_with("kv:open:")) continue;
    const std::string url = c.message.substr(8);
    for (const bool bind : {true, false}) {
      fake::Journal journal;
      OpenInBrowser opener;
      if (bind) {
        opener.bind([&](const std::string& opened) -> desktop::Error {
          journal.add(opened);
          return std::nullopt;
        });
      }
      openLink(url, opener);
      EXPECT_EQ(journal.events(), bind ? c.opened : Opened{}) << url;
    }
  }
  fake::Journal journal;
  OpenInBrowser opener;
  opener.bind([&](const std::string& opened) -> desktop::Error {
    journal.add(opened);
    return std::nullopt;
  });
  OpenLimit::Clock::time_point now{};
  OpenLimit limit([&now] { return now; });
  for (int i = 0; i < 10; ++i) openLink("mailto:x", opener, &limit);
  for (int i = 0; i < 10; ++i) openLink("https://X/" + std::to_string(i), opener, &limit);
  EXPECT_EQ(journal.events(),
            (Opened{"https://X/0", "https://X/1", "https://X/2", "https://X/3", "https://X/4"}));
}

// Messages are handled on tasks of their own while the monitor replaces the known update.
TEST(PageBridge, UpdateMessagesOpenWhicheverUpdateTheLoadReturns) {
  fake::Journal journal;
  OpenInBrowser opener;
  opener.bind([&](const std::string& url) -> desktop::Error {
    journal.add(url);
    return std::nullopt;
  });
  LatestUpdate latestUpdate;
  {
    std::vector<std::jthread> posters;
    for (int t = 0; t < 3; ++t) {
      posters.emplace_back([&] {
        for (int i = 0; i < 200; ++i) handlePageMessage("kv:update", opener, latestUpdate);
      });
    }
    for (int i = 0; i < 200; ++i) {
      latestUpdate.store(std::make_shared<const rules::Update>(
          rules::Update{"0.37." + std::to_string(i), "https://X/dl/" + std::to_string(i)}));
      latestUpdate.store(nullptr);
    }
  }
  for (const std::string& url : journal.events())
    EXPECT_TRUE(url.starts_with("https://X/dl/")) << url;
}

TEST(OpenLimit, AFewOpensInARowThenOneASecond) {
  using namespace std::chrono_literals;
  OpenLimit::Clock::time_point now{};
  OpenLimit limit([&now] { return now; });
  const auto allowed = [&limit](int tries) {
    int taken = 0;
    for (int i = 0; i < tries; ++i) taken += limit.take() ? 1 : 0;
    return taken;
  };
  EXPECT_EQ(allowed(60), 5) << "a burst";
  now += 999ms;
  EXPECT_EQ(allowed(10), 0);
  now += 1ms;
  EXPECT_EQ(allowed(10), 1) << "one a second";
  now += 3s;
  EXPECT_EQ(allowed(10), 3);
  now += 1h;
  EXPECT_EQ(allowed(10), 5) << "a quiet spell gives a full burst, never more";
}

// Whatever the page posts, a flood of opens reaches the browser only up to the limit; the
// kinds it refuses spend nothing.
TEST(PageBridge, AFloodOfMessagesOpensOnlyWhatTheLimitAllows) {
  fake::Journal journal;
  OpenInBrowser opener;
  opener.bind([&](const std::string& url) -> desktop::Error {
    journal.add(url);
    return std::nullopt;
  });
  LatestUpdate latestUpdate;
  latestUpdate.store(std::make_shared<const rules::Update>(rules::Update{"0.37.0", "https://X/dl"}));
  OpenLimit::Clock::time_point now{};
  OpenLimit limit([&now] { return now; });
  for (int i = 0; i < 30; ++i) handlePageMessage("kv:open:mailto:x", opener, latestUpdate, &limit);
  for (int i = 0; i < 30; ++i) {
    handlePageMessage("kv:open:https://X/" + std::to_string(i), opener, latestUpdate, &limit);
    handlePageMessage("kv:update", opener, latestUpdate, &limit);
  }
  EXPECT_EQ(journal.events(), (Opened{"https://X/0", "https://X/dl", "https://X/1", "https://X/dl",
                                      "https://X/2"}));
}

}  // namespace
}  // namespace kv::client
