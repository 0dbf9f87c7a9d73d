#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "rules/alert_flood.hpp"
#include "rules/alert_text.hpp"
#include "rules/site_alerts.hpp"
#include "rules/unread_count.hpp"

namespace kv::rules {
namespace {

using namespace std::chrono_literals;

TEST(UnreadCount, ReadsOnlyTheStrictPrefixOfTheTitle) {
  struct Case {
    std::string title;
    unsigned count;
  };
  const Case cases[] = {
      {"(3) Inbox · KestraVane", 3},
      {"(0) Inbox", 0},
      {"(99+) Inbox", 100},
      {"(100+) Inbox", 0},
      {"(12)", 12},
      {"(007) x", 7},
      {"(999999999) x", 999999999},
      {"(4294967296) x", 0},
      {"(18446744073709551617) x", 0},
      {"( 3) x", 0},
      {"(3)x", 0},
      {"(3 ) x", 0},
      {"(-1) x", 0},
      {"(+3) x", 0},
      {"(3.5) x", 0},
      {"(٣) x", 0},
      {" (3) x", 0},
      {"<b>(3)</b> x", 0},
      {"(<b>3</b>) x", 0},
      {"Inbox (3)", 0},
      {"Inbox", 0},
      {"", 0},
      {"(", 0},
      {"()", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(unreadCount(c.title), c.count) << c.title;
}

TEST(UnreadCount, ShowsACappedBadgeAndTitle) {
  struct Case {
    unsigned count;
    std::string badge;
    std::string title;
  };
  const Case cases[] = {
      {0, "", "KestraVane"},
      {1, "1", "(1) KestraVane"},
      {99, "99", "(99) KestraVane"},
      {100, "99+", "(99+) KestraVane"},
      {4000000000u, "99+", "(99+) KestraVane"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(badgeText(c.count), c.badge) << c.count;
    EXPECT_EQ(titleWithCount("KestraVane", c.count), c.title) << c.count;
  }
}

// Replays arrivals on a fake clock; at each step the summary is taken as soon as it is
// due, as the adapter's timer does. Returns what reached the desktop, in order.
std::vector<std::string> replay(AlertFlood& flood, const std::vector<double>& arrivals,
                                double until) {
  const auto start = AlertFlood::TimePoint{};
  const auto at = [&](double seconds) {
    return start + std::chrono::duration_cast<AlertFlood::Clock::duration>(
                       std::chrono::duration<double>(seconds));
  };
  std::vector<std::string> posted;
  std::size_t next = 0;
  for (double t = 0; t <= until + 1e-9; t += 0.05) {
    for (; next < arrivals.size() && arrivals[next] <= t + 1e-9; ++next)
      if (flood.admit(at(arrivals[next]))) posted.push_back("alert@" + std::to_string(next));
    if (flood.summaryDue() && *flood.summaryDue() <= at(t))
      posted.push_back("summary " + std::to_string(flood.takeSummary(at(t))));
  }
  return posted;
}

TEST(AlertFlood, ShowsFiveInAnyTenSecondsAndSummarisesTheRest) {
  struct Case {
    const char* name;
    std::vector<double> arrivals;
    double until;
    std::vector<std::string> posted;
  };
  std::vector<double> fifty(50, 0.0);
  for (std::size_t i = 0; i < fifty.size(); ++i) fifty[i] = 0.02 * static_cast<double>(i);
  const Case cases[] = {
      {"a quiet stream passes",
       {0, 3, 6, 9, 12, 15, 18},
       20,
       {"alert@0", "alert@1", "alert@2", "alert@3", "alert@4", "alert@5", "alert@6"}},
      {"fifty in a second: five and one summary",
       fifty,
       30,
       {"alert@0", "alert@1", "alert@2", "alert@3", "alert@4", "summary 45"}},
      {"the window slides: the sixth waits for the first to age out",
       {0, 1, 2, 3, 4, 9.9, 10.1},
       20,
       {"alert@0", "alert@1", "alert@2", "alert@3", "alert@4", "alert@6", "summary 1"}},
      {"a long burst updates the summary in place, no faster than every 3 s",
       {0, 0, 0, 0, 0, 0.5, 1.0, 2.0, 3.0, 4.0, 5.0},
       20,
       {"alert@0", "alert@1", "alert@2", "alert@3", "alert@4", "summary 2", "summary 5",
        "summary 6"}},
      {"after the burst the next one counts from 1",
       {0, 0, 0, 0, 0, 0, 10.5, 10.6, 10.6, 10.6, 10.6, 10.6},
       30,
       {"alert@0", "alert@1", "alert@2", "alert@3", "alert@4", "summary 1", "alert@6", "alert@7",
        "alert@8", "alert@9", "alert@10", "summary 1"}},
  };
  for (const auto& c : cases) {
    AlertFlood flood;
    EXPECT_EQ(replay(flood, c.arrivals, c.until), c.posted) << c.name;
  }
}

TEST(AlertText, IsPlainSafeAndShort) {
  struct Case {
    std::string title, body;
    std::string shownTitle, shownBody;
  };
  const std::string longBody(400, 'x');
  const std::string longTitle(150, 'T');
  const Case cases[] = {
      {"New message", "Anna: see you at 8", "New message", "Anna: see you at 8"},
      {"<b>AAPL</b> > 150", "<img src=\"file:///etc/passwd\"> & 'more'", "<b>AAPL</b> > 150",
       "&lt;img src=&quot;file:///etc/passwd&quot;&gt; &amp; &apos;more&apos;"},
      {"two\nlines\tand\x01 bell\x7f", "keeps\nlines\x1b[31m red", "two lines and bell",
       "keeps\nlines[31m red"},
      {"bad \xff\xfe utf8 \xc0\xaf", "\xed\xa0\x80 surrogate", "bad  utf8", "surrogate"},
      {"C1\xc2\x85 gone é", "ünïcödé ✓ 📈", "C1 gone é", "ünïcödé ✓ 📈"},
      {"", "body only", "KestraVane", "body only"},
      {" \n ", "", "KestraVane", ""},
      {longTitle, longBody, std::string(99, 'T') + "…", std::string(299, 'x') + "…"},
      {"cut", std::string(299, 'x') + "<<", "cut", std::string(299, 'x') + "…"},
      {"emoji cut", std::string(299, 'x') + "📈📈", "emoji cut", std::string(299, 'x') + "…"},
  };
  for (const auto& c : cases) {
    const AlertText text = shapeAlert(c.title, c.body, "KestraVane");
    EXPECT_EQ(text.title, c.shownTitle) << c.title;
    EXPECT_EQ(text.body, c.shownBody) << c.body;
  }
  EXPECT_EQ(moreAlertsText(1), "1 more alert");
  EXPECT_EQ(moreAlertsText(45), "45 more alerts");
}

TEST(MayNotify, OnlyPagesOfTheSiteItself) {
  struct Case {
    std::string site, page;
    bool allowed;
  };
  const Case cases[] = {
      {"https://kestravane.eu", "https://kestravane.eu/", true},
      {"https://kestravane.eu", "https://KestraVane.EU/chat?x=1#m", true},
      {"https://kestravane.eu", "https://kestravane.eu:443/", true},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080/macro", true},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8081/", false},
      {"http://127.0.0.1:8080", "http://localhost:8080/", false},
      {"https://kestravane.eu", "http://kestravane.eu/", false},
      {"https://kestravane.eu", "https://evil.kestravane.eu/", false},
      {"https://kestravane.eu", "https://kestravane.eu.evil.example/", false},
      {"https://kestravane.eu", "https://kestravane.eu@evil.example/", false},
      {"https://kestravane.eu", "https://user@kestravane.eu/", true},  // user info: no part of it
      {"https://kestravane.eu", "kv-shell://app/", false},
      {"https://kestravane.eu", "about:blank", false},
      {"https://kestravane.eu", "", false},
      {"", "https://kestravane.eu/", false},
      {"http://[::1]:8080", "http://[::1]:8080/", true},
      {"http://[::1]", "http://[::1]:80/", true},
  };
  for (const auto& c : cases) EXPECT_EQ(mayNotify(c.site, c.page), c.allowed) << c.page;
}

}  // namespace
}  // namespace kv::rules
