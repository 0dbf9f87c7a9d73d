// Whatever a page puts in its notification or its title, the desktop gets valid UTF-8
// plain text of bounded length, with no markup and no control characters; the unread
// count reads back what the title shows.
#include <string>
#include <string_view>

#include "fuzz_target.hpp"
#include "rules/alert_text.hpp"
#include "rules/unread_count.hpp"
#include "rules/utf8.hpp"

namespace {

// The number of characters, when text is valid UTF-8 with no control character but those
// allowed; -1 otherwise.
long checkedLength(std::string_view text, bool lineBreaks) {
  long characters = 0;
  for (std::size_t at = 0; at < text.size(); ++characters) {
    const auto decoded = kv::rules::decodeCodePoint(text, at);
    if (!decoded.valid) return -1;
    const char32_t c = decoded.codePoint;
    if ((c < 0x20 && !(lineBreaks && c == '\n')) || (c >= 0x7f && c < 0xa0)) return -1;
    at += decoded.width;
  }
  return characters;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kv::rules;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto split = input.find('\n');
  const auto title = input.substr(0, split);
  const auto body = split == std::string_view::npos ? std::string_view{} : input.substr(split + 1);

  const AlertText text = shapeAlert(title, body, "KestraVane");
  const long titleLength = checkedLength(text.title, false);
  const long bodyLength = checkedLength(text.body, true);
  kv_fuzz_check(titleLength > 0 && titleLength <= 100);
  kv_fuzz_check(bodyLength >= 0);
  kv_fuzz_check(text.body.find_first_of("<>\"'") == std::string::npos);
  // Every "&" starts one of the escapes, so no server reads a character reference of the
  // page's making.
  for (std::size_t at = text.body.find('&'); at != std::string::npos;
       at = text.body.find('&', at + 1)) {
    const auto rest = std::string_view(text.body).substr(at);
    kv_fuzz_check(rest.starts_with("&amp;") || rest.starts_with("&lt;") ||
                  rest.starts_with("&gt;") || rest.starts_with("&quot;") ||
                  rest.starts_with("&apos;"));
  }

  const unsigned count = unreadCount(title);
  kv_fuzz_check(count <= 999999999u);
  kv_fuzz_check(badgeText(count).size() <= 3);
  const unsigned shown = count > 99 ? 100 : count;
  kv_fuzz_check(unreadCount(titleWithCount(title, count)) == shown);
  return 0;
}
