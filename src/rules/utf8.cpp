#include "rules/utf8.hpp"

namespace kv::rules {

DecodedCodePoint decodeCodePoint(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1, true};

  std::size_t width = 0;
  char32_t codePoint = 0;
  // The second byte's range rules out overlong forms, surrogates and values past U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    width = 2;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    width = 3;
    codePoint = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    width = 4;
    codePoint = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {};
  }
  if (text.size() - at < width) return {};
  for (std::size_t i = 1; i < width; ++i) {
    const unsigned char next = byte(at + i);
    if (i == 1 ? (next < low || next > high) : (next < 0x80 || next > 0xBF)) return {};
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  return {codePoint, width, true};
}

bool isWhiteSpace(char32_t codePoint) {
  switch (codePoint) {
    case U'\t':
    case U'\n':
    case U'\v':
    case U'\f':
    case U'\r':
    case U' ':
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return codePoint >= 0x2000 && codePoint <= 0x200A;
  }
}

std::string_view trimWhiteSpace(std::string_view text) {
  // Decoding forwards finds the ends without guessing where a sequence starts backwards;
  // invalid bytes count as text.
  std::size_t first = text.size(), last = 0;
  for (std::size_t at = 0; at < text.size();) {
    const DecodedCodePoint decoded = decodeCodePoint(text, at);
    if (!decoded.valid || !isWhiteSpace(decoded.codePoint)) {
      if (first == text.size()) first = at;
      last = at + decoded.width;
    }
    at += decoded.width;
  }
  return first == text.size() ? std::string_view{} : text.substr(first, last - first);
}

}  // namespace kv::rules
