#include "rules/download_name.hpp"

#include <cstddef>
#include <cstdint>

#include "rules/utf8.hpp"

namespace kv::rules {

namespace {

constexpr std::size_t kMaxBytes = 200;
constexpr std::size_t kMaxExtensionBytes = 16;
constexpr char kFallback[] = "download";

// The length of the valid UTF-8 sequence at text[i] when it is a character a name may hold,
// else 0.
std::size_t sequenceAt(std::string_view text, std::size_t i) {
  const DecodedCodePoint decoded = decodeCodePoint(text, i);
  const char32_t c = decoded.codePoint;
  // C0, DEL, C1 and the Unicode line and paragraph separators are not part of a name.
  if (!decoded.valid || c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029)
    return 0;
  return decoded.width;
}

// The longest prefix of text of at most limit bytes that ends between characters.
std::string_view cutAt(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::size_t extensionStart(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || name.size() - dot > kMaxExtensionBytes)
    return name.size();
  return dot;
}

}  // namespace

std::string safeDownloadName(std::string_view suggested) {
  // Only what follows the last separator: the name never picks a folder.
  const std::size_t slash = suggested.find_last_of("/\\");
  if (slash != std::string_view::npos) suggested.remove_prefix(slash + 1);

  std::string name;
  for (std::size_t i = 0; i < suggested.size();) {
    const std::size_t length = sequenceAt(suggested, i);
    if (length == 0) {
      ++i;  // dropped: a control character or a byte that is not text
      continue;
    }
    name.append(suggested.substr(i, length));
    i += length;
  }
  // No hidden files, and no name that is only dots or blanks.
  const std::size_t first = name.find_first_not_of(". ");
  name.erase(0, first == std::string::npos ? name.size() : first);
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
  if (name.empty()) return kFallback;

  if (name.size() > kMaxBytes) {
    const std::size_t dot = extensionStart(name);
    const std::string_view extension = std::string_view(name).substr(dot);
    const std::string_view stem =
        cutAt(std::string_view(name).substr(0, dot), kMaxBytes - extension.size());
    name = std::string(stem) + std::string(extension);
  }
  return name;
}

std::string unusedDownloadName(const std::string& name,
                               const std::function<bool(const std::string&)>& taken) {
  if (!taken(name)) return name;
  const std::size_t dot = extensionStart(name);
  const std::string stem = name.substr(0, dot);
  const std::string extension = name.substr(dot);
  for (unsigned n = 1;; ++n) {
    std::string candidate = stem + " (" + std::to_string(n) + ")" + extension;
    if (!taken(candidate)) return candidate;
  }
}

}  // namespace kv::rules
