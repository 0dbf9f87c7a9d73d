#include "rules/unread_count.hpp"

namespace kv::rules {

namespace {

constexpr unsigned largestBadge = 99;
// Past this the page is not counting messages: the prefix is something else.
constexpr std::size_t maxDigits = 9;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

unsigned unreadCount(std::string_view pageTitle) {
  if (!pageTitle.starts_with('(')) return 0;
  std::size_t end = 1;
  unsigned count = 0;
  while (end < pageTitle.size() && isDigit(pageTitle[end])) {
    if (end > maxDigits) return 0;
    count = count * 10 + static_cast<unsigned>(pageTitle[end] - '0');
    ++end;
  }
  if (end == 1) return 0;
  std::string_view rest = pageTitle.substr(end);
  // Sites that cap their own count write "99+": more than 99, which 100 stands for.
  if (rest.starts_with('+')) {
    rest.remove_prefix(1);
    if (count != largestBadge) return 0;
    count = largestBadge + 1;
  }
  // "(3)" alone is a title too; "(3)x" is a name, not a count.
  return rest == ")" || rest.starts_with(") ") ? count : 0;
}

std::string badgeText(unsigned count) {
  if (count == 0) return "";
  if (count > largestBadge) return std::to_string(largestBadge) + "+";
  return std::to_string(count);
}

std::string titleWithCount(std::string_view title, unsigned count) {
  if (count == 0) return std::string(title);
  // Appended piece by piece: `"(" + std::string` trips a false -Wrestrict in GCC 12 at -O3.
  std::string out("(");
  out.append(badgeText(count)).append(") ").append(title);
  return out;
}

}  // namespace kv::rules
