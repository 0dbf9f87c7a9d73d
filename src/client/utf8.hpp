#pragma once
#include <cstddef>
#include <string_view>

namespace kv::client {

// One step of strict UTF-8 decoding: overlong forms, surrogates and values past U+10FFFF
// are invalid, and an invalid sequence always consumes exactly one byte, so callers can
// escape bad bytes one by one.
struct DecodedRune {
  char32_t rune = 0;
  std::size_t width = 1;
  bool valid = false;
};

DecodedRune decodeRune(std::string_view text, std::size_t at);

// The characters with the Unicode White_Space property.
bool isWhiteSpace(char32_t rune);

}  // namespace kv::client
