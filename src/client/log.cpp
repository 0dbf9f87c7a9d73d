/*
 * Turns a message and its attributes into one line of text on the stream the Log holds. The public
 * calls differ only in the level word; write reads the clock, finds the local offset, and passes
 * both through formatLogTime and then formatLogRecord. Those two read neither clock nor zone, so
 * their text depends on their arguments alone.
 */
#include "client/log.hpp"

#include <cstdio>
#include <ctime>

#include "client/quote.hpp"

namespace kv::client {
namespace {

// Keeps the last two digits, so 7 gives "07" and 123 gives "23"; the value must not be negative.
std::string twoDigits(long value) {
  return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

}  // namespace

std::string formatLogTime(LogTime utc, std::chrono::seconds utcOffset) {
  using namespace std::chrono;
  const LogTime local = utc + utcOffset;
  // floor rounds down even before 1970, so the time of day left over is never negative.
  const auto day = floor<days>(local);
  const year_month_day date{day};
  const hh_mm_ss clock{local - day};

  char text[64];
  std::snprintf(
      text, sizeof text, "%04d-%02u-%02uT%02ld:%02ld:%02ld.%03ld", static_cast<int>(date.year()),
      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
      static_cast<long>(clock.hours().count()), static_cast<long>(clock.minutes().count()),
      static_cast<long>(clock.seconds().count()), static_cast<long>(clock.subseconds().count()));
  std::string out = text;

  // Seconds of an offset are not shown, as RFC 3339 has no room for them.
  const long offsetMinutes = duration_cast<minutes>(utcOffset).count();
  if (offsetMinutes == 0) return out + "Z";
  // The sign is taken off before dividing, as / and % would keep it: -210 minutes gives "-03:30".
  const long magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
  out += offsetMinutes < 0 ? '-' : '+';
  return out + twoDigits(magnitude / 60) + ":" + twoDigits(magnitude % 60);
}

std::string formatLogRecord(std::string_view time, std::string_view level, std::string_view msg,
                            std::span<const LogAttr> attrs) {
  std::string line =
      "time=" + logValue(time) + " level=" + logValue(level) + " msg=" + logValue(msg);
  for (const LogAttr& attr : attrs) {
    line += ' ';
    // The key is written as given, so it must be fit to stand bare.
    line += attr.key;
    line += '=';
    line += logValue(attr.value);
  }
  line += '\n';
  return line;
}

void Log::info(std::string_view msg, std::initializer_list<LogAttr> attrs) {
  write("INFO", msg, attrs);
}

void Log::warn(std::string_view msg, std::initializer_list<LogAttr> attrs) {
  write("WARN", msg, attrs);
}

void Log::error(std::string_view msg, std::initializer_list<LogAttr> attrs) {
  write("ERROR", msg, attrs);
}

void Log::write(std::string_view level, std::string_view msg, std::span<const LogAttr> attrs) {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  // Asked anew for each record, so a change to or from summer time shows in the next line.
  std::tm local{};
  localtime_r(&seconds, &local);
  const std::string time =
      formatLogTime(floor<milliseconds>(now), std::chrono::seconds(local.tm_gmtoff));
  // One write per record, so records never interleave within a line.
  out_ << formatLogRecord(time, level, msg, attrs) << std::flush;
}

}  // namespace kv::client
