#pragma once
#include <cstddef>
#include <string_view>

namespace kv::client {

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

}  // namespace kv::client
