#pragma once
#include <cstddef>
#include <string_view>

namespace kv::rules {

// One step of strict UTF-8 decoding: overlong forms, surrogates and values past U+10FFFF
// are invalid, and an invalid sequence always consumes exactly one byte, so callers can
// escape bad bytes one by one.
struct DecodedCodePoint {
  char32_t codePoint = 0;
  std::size_t width = 1;
  bool valid = false;
};

DecodedCodePoint decodeCodePoint(std::string_view text, std::size_t at);

// The characters with the Unicode White_Space property.
bool isWhiteSpace(char32_t codePoint);

// The text with Unicode white space removed from both ends. Invalid bytes count as text, so a
// stray byte of a broken sequence is never taken for a blank.
std::string_view trimWhiteSpace(std::string_view text);

}  // namespace kv::rules
