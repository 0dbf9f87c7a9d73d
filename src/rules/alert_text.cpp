#include "rules/alert_text.hpp"

#include <vector>

#include "rules/utf8.hpp"

namespace kv::rules {

namespace {

constexpr std::size_t maxTitleChars = 100;
constexpr std::size_t maxBodyChars = 300;
constexpr std::string_view ellipsis = "…";

// The text's characters as UTF-8 sequences; bytes that do not form a valid sequence
// (stray continuation bytes, overlong forms, surrogates, past U+10FFFF) are dropped.
std::vector<std::string_view> characters(std::string_view text) {
  std::vector<std::string_view> out;
  for (std::size_t at = 0; at < text.size();) {
    const DecodedCodePoint decoded = decodeCodePoint(text, at);
    if (decoded.valid) out.push_back(text.substr(at, decoded.width));
    at += decoded.width;
  }
  return out;
}

// C0 and C1 controls and DEL: a notification has no use for them, and some servers stop
// at a NUL or draw a box for the rest.
bool isControl(std::string_view character) {
  if (character.size() == 1) {
    const auto c = static_cast<unsigned char>(character[0]);
    return c < 0x20 || c == 0x7f;
  }
  return character.size() == 2 && static_cast<unsigned char>(character[0]) == 0xc2 &&
         static_cast<unsigned char>(character[1]) < 0xa0;
}

std::string cut(const std::vector<std::string_view>& chars, std::size_t limit) {
  std::string out;
  const bool tooLong = chars.size() > limit;
  const std::size_t keep = tooLong ? limit - 1 : chars.size();
  for (std::size_t i = 0; i < keep; ++i) out += chars[i];
  if (tooLong) out += ellipsis;
  return out;
}

void trim(std::vector<std::string_view>& chars) {
  while (!chars.empty() && (chars.back() == " " || chars.back() == "\n")) chars.pop_back();
  std::size_t start = 0;
  while (start < chars.size() && (chars[start] == " " || chars[start] == "\n")) ++start;
  chars.erase(chars.begin(), chars.begin() + static_cast<std::ptrdiff_t>(start));
}

std::string escapeMarkup(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

AlertText shapeAlert(std::string_view title, std::string_view body,
                     std::string_view fallbackTitle) {
  std::vector<std::string_view> titleChars;
  for (const auto character : characters(title)) {
    // One line: a line break or a tab reads as a space.
    titleChars.push_back(
        isControl(character)
            ? (character == "\n" || character == "\t" ? std::string_view(" ") : std::string_view())
            : character);
    if (titleChars.back().empty()) titleChars.pop_back();
  }
  trim(titleChars);
  std::vector<std::string_view> bodyChars;
  for (const auto character : characters(body)) {
    if (character == "\t")
      bodyChars.push_back(" ");
    else if (character == "\n" || !isControl(character))
      bodyChars.push_back(character);
  }
  trim(bodyChars);
  AlertText text{cut(titleChars, maxTitleChars), escapeMarkup(cut(bodyChars, maxBodyChars))};
  if (text.title.empty()) text.title = fallbackTitle;
  return text;
}

std::string moreAlertsText(unsigned count) {
  return std::to_string(count) + (count == 1 ? " more alert" : " more alerts");
}

}  // namespace kv::rules
