/*
 * Decides whether a text can stand bare in a log line and, if not, writes it in double quotes with
 * escapes. Both walks decode one code point at a time and share isPrintable, so a character that
 * is unprintable for needsQuoting is also one that quoteWithEscapes escapes. logValue joins the
 * two.
 */
#include "client/quote.hpp"

#include <glib.h>

#include "rules/utf8.hpp"

namespace kv::client {
namespace {

using rules::decodeCodePoint;
using rules::DecodedCodePoint;
using rules::isWhiteSpace;

// ASCII is settled by range, the rest by its Unicode category. Separators, such as the no-break
// space U+00A0, are not listed and so count as unprintable.
bool isPrintable(char32_t codePoint) {
  if (codePoint < 0x80) return codePoint >= 0x20 && codePoint < 0x7F;
  switch (g_unichar_type(static_cast<gunichar>(codePoint))) {
    case G_UNICODE_UPPERCASE_LETTER:
    case G_UNICODE_LOWERCASE_LETTER:
    case G_UNICODE_TITLECASE_LETTER:
    case G_UNICODE_MODIFIER_LETTER:
    case G_UNICODE_OTHER_LETTER:
    case G_UNICODE_SPACING_MARK:
    case G_UNICODE_ENCLOSING_MARK:
    case G_UNICODE_NON_SPACING_MARK:
    case G_UNICODE_DECIMAL_NUMBER:
    case G_UNICODE_LETTER_NUMBER:
    case G_UNICODE_OTHER_NUMBER:
    case G_UNICODE_CONNECT_PUNCTUATION:
    case G_UNICODE_DASH_PUNCTUATION:
    case G_UNICODE_CLOSE_PUNCTUATION:
    case G_UNICODE_FINAL_PUNCTUATION:
    case G_UNICODE_INITIAL_PUNCTUATION:
    case G_UNICODE_OTHER_PUNCTUATION:
    case G_UNICODE_OPEN_PUNCTUATION:
    case G_UNICODE_CURRENCY_SYMBOL:
    case G_UNICODE_MODIFIER_SYMBOL:
    case G_UNICODE_MATH_SYMBOL:
    case G_UNICODE_OTHER_SYMBOL:
      return true;
    default:
      return false;
  }
}

// Writes exactly the given number of digits, highest first, with leading zeros: 0xF in 2 digits
// gives "0f". Higher digits that do not fit are dropped.
void appendHex(std::string& out, char32_t value, int digits) {
  static constexpr char hex[] = "0123456789abcdef";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += hex[(value >> shift) & 0xF];
}

}  // namespace

bool needsQuoting(std::string_view value) {
  if (value.empty()) return true;
  for (std::size_t at = 0; at < value.size();) {
    const DecodedCodePoint decoded = decodeCodePoint(value, at);
    if (!decoded.valid) return true;
    const char32_t codePoint = decoded.codePoint;
    // The plain space needs its own test, since isPrintable accepts it. A backslash alone does not
    // call for quotes.
    if (codePoint == U' ' || codePoint == U'=' || codePoint == U'"' || isWhiteSpace(codePoint) ||
        !isPrintable(codePoint))
      return true;
    at += decoded.width;
  }
  return false;
}

std::string quoteWithEscapes(std::string_view text) {
  std::string out = "\"";
  for (std::size_t at = 0; at < text.size();) {
    const DecodedCodePoint decoded = decodeCodePoint(text, at);
    const char32_t codePoint = decoded.codePoint;
    // Validity comes first, as the code point means nothing for a bad byte; the byte itself is
    // written, so 0xFF becomes \xff.
    if (!decoded.valid) {
      out += "\\x";
      appendHex(out, static_cast<unsigned char>(text[at]), 2);
    } else if (codePoint == U'"' || codePoint == U'\\') {
      out += '\\';
      out += static_cast<char>(codePoint);
    } else if (isPrintable(codePoint)) {
      out.append(text.substr(at, decoded.width));
    } else {
      switch (codePoint) {
        case U'\a':
          out += "\\a";
          break;
        case U'\b':
          out += "\\b";
          break;
        case U'\f':
          out += "\\f";
          break;
        case U'\n':
          out += "\\n";
          break;
        case U'\r':
          out += "\\r";
          break;
        case U'\t':
          out += "\\t";
          break;
        case U'\v':
          out += "\\v";
          break;
        default:
          if (codePoint < 0x20 || codePoint == 0x7F) {
            out += "\\x";
            appendHex(out, codePoint, 2);
          } else if (codePoint < 0x10000) {
            out += "\\u";
            appendHex(out, codePoint, 4);
          } else {
            out += "\\U";
            appendHex(out, codePoint, 8);
          }
      }
    }
    // The width must be at least 1 for invalid input too, or the loop would not end.
    at += decoded.width;
  }
  out += '"';
  return out;
}

std::string logValue(std::string_view value) {
  return needsQuoting(value) ? quoteWithEscapes(value) : std::string(value);
}

}  // namespace kv::client
