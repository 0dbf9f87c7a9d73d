/*
 * Formats the clock time and the title; out-of-range input is clamped, not refused, so
 * clockTime(24, 60) gives "23:59".
 */
#include "rules/live_status.hpp"

#include <algorithm>

namespace kv::rules {

namespace {

std::string twoDigits(int value) {
  // Keeps both digits within 0 to 9: 7 becomes "07".
  value = std::clamp(value, 0, 99);
  return {char('0' + value / 10), char('0' + value % 10)};
}

}  // namespace

std::string clockTime(int hour, int minute) {
  return twoDigits(std::clamp(hour, 0, 23)) + ":" + twoDigits(std::clamp(minute, 0, 59));
}

std::string liveTitle(std::string_view title, std::optional<std::string_view> offlineSince) {
  std::string out(title);
  if (offlineSince) out.append(" \u2014 offline since ").append(*offlineSince);
  return out;
}

}  // namespace kv::rules
