// Rebuilds UTF-8 text for display by walking it one code point at a time and appending what may
// stay to a new string. Both public functions share that walk and the control-character test; they
// part ways on markup, which one writes as entities and the other drops.
#define G_LOG_DOMAIN "kv-glib-inert-text"
#include "desktop/gtk/glib/inert_text.hpp"

#include <cstddef>
#include <cstdint>

#include "rules/utf8.hpp"

namespace kv::desktop::gtk {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Calls take(codePoint, bytes) for each code point of text; an invalid byte comes as
// U+FFFD with the replacement's bytes.
template <typename Take>
void forEachCodePoint(std::string_view text, Take take) {
  for (std::size_t i = 0; i < text.size();) {
    const kv::rules::DecodedCodePoint decoded = kv::rules::decodeCodePoint(text, i);
    if (decoded.valid) {
      take(static_cast<std::uint32_t>(decoded.codePoint), text.substr(i, decoded.width));
    } else {
      take(0xFFFD, kReplacement);
    }
    // The walk ends only if width is at least 1, for an invalid byte too.
    i += decoded.width;
  }
}

// Line feed counts as a control character here, so a caller that wants to keep it must handle it
// before asking.
bool isControl(std::uint32_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029;
}

}  // namespace

std::string escapedForMarkup(std::string_view text) {
  std::string out;
  // Only a starting size: a lone "&" grows from one byte to five.
  out.reserve(text.size());
  forEachCodePoint(text, [&out](std::uint32_t c, std::string_view bytes) {
    switch (c) {
      case '&':
        out += "&amp;";
        return;
      case '<':
        out += "&lt;";
        return;
      case '>':
        out += "&gt;";
        return;
      case '"':
        out += "&quot;";
        return;
      case '\'':
        out += "&apos;";
        return;
      case '\n':
        out += '\n';
        return;
      default:
        if (!isControl(c)) out += bytes;
    }
  });
  return out;
}

std::string plainLabel(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  forEachCodePoint(text, [&out](std::uint32_t c, std::string_view bytes) {
    if (isControl(c) || c == '&' || c == '<' || c == '>' || c == '_') return;
    out += bytes;
  });
  return out;
}

}  // namespace kv::desktop::gtk
