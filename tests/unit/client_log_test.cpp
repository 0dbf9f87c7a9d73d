/*
 * Checks how a log record is written, from the time stamp to the quoting of single values, by
 * comparing whole strings. One part feeds UTC instants and zone offsets to the time formatter. The
 * others build complete records, or call the quoting function directly, and expect exact bytes
 * back. No clock or time zone of the machine is read, so the results are the same everywhere.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "client/log.hpp"
#include "client/quote.hpp"

namespace kv::client {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// Midnight UTC of the date plus the time of day, so 1h + 5ms on 1 December is 01:00:00.005 UTC
// that day.
LogTime at(year_month_day date, milliseconds timeOfDay) {
  return LogTime{sys_days{date}} + timeOfDay;
}

TEST(LogFormat, TimeIsRfc3339WithMillisecondsAndTheZoneOffset) {
  struct Case {
    LogTime utc;
    // Added to the UTC time to get the printed clock, and printed itself as the suffix; zero is
    // written as Z, not +00:00.
    seconds offset;
    std::string expected;
  };
  // The rows cross day and year borders: 01:00:00.005 on 1 December less 3 h 30 min is
  // 21:30:00.005 on 30 November. Milliseconds keep three digits, even when zero.
  const std::vector<Case> cases{
      {at(2026y / 12 / 1, 8h + 30min + 123ms), 1h, "2026-12-01T09:30:00.123+01:00"},
      {at(2026y / 12 / 1, 8h + 30min + 123ms), 0s, "2026-12-01T08:30:00.123Z"},
      {at(2026y / 12 / 1, 1h + 5ms), -(3h + 30min), "2026-11-30T21:30:00.005-03:30"},
      {at(2026y / 12 / 31, 23h + 59min + 59s + 999ms), 1h, "2027-01-01T00:59:59.999+01:00"},
      {at(2026y / 6 / 1, 0ms), 5h + 45min, "2026-06-01T05:45:00.000+05:45"},
      {at(2026y / 6 / 1, 12h), -10h, "2026-06-01T02:00:00.000-10:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatLogTime(c.utc, c.offset), c.expected) << c.expected;
  }
}

TEST(LogFormat, ValuesAreBareOnlyWhenNothingInThemNeedsQuoting) {
  struct Case {
    std::string value;
    std::string written;
  };
  const std::vector<Case> cases{
      {"starting", "starting"},
      {"https://X", "https://X"},
      {"C:\\dir", "C:\\dir"},  // a backslash alone does not force quotes
      {"caf\xc3\xa9", "caf\xc3\xa9"},
      {"\xe6\x97\xa5\xe6\x9c\xac", "\xe6\x97\xa5\xe6\x9c\xac"},
      {"e\xcc\x81", "e\xcc\x81"},                // combining mark
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},  // emoji, a symbol
      {"", "\"\""},
      {"a b", "\"a b\""},
      {"https://X/?a=b", "\"https://X/?a=b\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\\b c", "\"a\\\\b c\""},
      {"line\nnext", "\"line\\nnext\""},
      {"\a\b\f\r\t\v", "\"\\a\\b\\f\\r\\t\\v\""},
      {std::string("\x00\x01\x1f", 3), "\"\\x00\\x01\\x1f\""},
      {"del\x7f", "\"del\\x7f\""},
      {"bad\xff", "\"bad\\xff\""},
      {"\xc3\x28", "\"\\xc3(\""},               // truncated sequence
      {"\xc0\xaf", "\"\\xc0\\xaf\""},           // overlong form
      {"\xed\xa0\x80", "\"\\xed\\xa0\\x80\""},  // surrogate
      {"\xc2\xa0", "\"\\u00a0\""},              // no-break space
      {"a\xe2\x80\xa8", "\"a\\u2028\""},        // line separator
      {"a\xe2\x80\x8b"
       "b",
       "\"a\\u200bb\""},                        // zero width space: a format character
      {"\xee\x80\x80", "\"\\ue000\""},          // private use
      {"\xf3\xa0\x80\x81", "\"\\U000e0001\""},  // language tag
  };
  for (const Case& c : cases) {
    // Time, level and message are plain words that stay bare, so only the value of k can change
    // the line.
    const std::string line =
        formatLogRecord("t", "INFO", "m", std::vector<LogAttr>{{"k", c.value}});
    EXPECT_EQ(line, "time=t level=INFO msg=m k=" + c.written + "\n") << c.written;
  }
}

TEST(LogFormat, TheTwoRecordsReadAsDocumented) {
  const std::vector<LogAttr> start{{"version", "0.36.1"}, {"url", "https://X"}};
  EXPECT_EQ(formatLogRecord("2026-12-01T09:30:00.123+01:00", "INFO", "starting", start),
            "time=2026-12-01T09:30:00.123+01:00 level=INFO msg=starting version=0.36.1 "
            "url=https://X\n");

  // The blanks in the reason force its quotes, while the one-word message beside it stays bare.
  const std::vector<LogAttr> failure{{"err", "notifications require a session bus"}};
  EXPECT_EQ(formatLogRecord("2026-12-01T09:30:00.123Z", "ERROR", "app", failure),
            "time=2026-12-01T09:30:00.123Z level=ERROR msg=app "
            "err=\"notifications require a session bus\"\n");
}

TEST(LogFormat, QuotingAlwaysQuotesForMessages) {
  // The same word would stay bare as a value in a record; here the quotes come regardless of
  // content.
  EXPECT_EQ(quoteWithEscapes("maybe"), "\"maybe\"");
  EXPECT_EQ(quoteWithEscapes(""), "\"\"");
  EXPECT_EQ(quoteWithEscapes("x\ty\xfe"), "\"x\\ty\\xfe\"");
}

}  // namespace
}  // namespace kv::client
