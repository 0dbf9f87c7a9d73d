/*
 * Chooses what lies behind a document from the computed background strings of its root and body. A
 * box counts as painted unless its colour is recognised as fully transparent and it has no image,
 * and one painted box is enough for the window's colour. Colour text whose alpha cannot be read
 * counts as opaque, so doubt leads to siteColour rather than white.
 */
#include "rules/page_backdrop.hpp"

#include <algorithm>
#include <charconv>

namespace kv::rules {

namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// "transparent", or a functional colour whose last argument (its alpha) is zero. The engine
// writes an alpha after a comma ("rgba(0, 0, 0, 0)") or after a slash ("color(srgb 0 0 0 / 0)").
bool isTransparent(std::string_view colour) {
  colour = trimmed(colour);
  if (colour.empty() || colour == "transparent") return true;
  const auto open = colour.find('(');
  if (open == std::string_view::npos || colour.back() != ')') return false;
  std::string_view arguments = colour.substr(open + 1, colour.size() - open - 2);
  const auto comma = arguments.rfind(',');
  const auto slash = arguments.rfind('/');
  // Without a separator there is no alpha to read: "rgb(0 0 0)" is opaque.
  if (comma == std::string_view::npos && slash == std::string_view::npos) return false;
  // npos is the largest size_t, so std::max may only compare two separators that were both found.
  const auto cut = comma == std::string_view::npos   ? slash
                   : slash == std::string_view::npos ? comma
                                                     : std::max(comma, slash);
  if (cut == comma && colour.substr(0, open).find("rgba") == std::string_view::npos &&
      colour.substr(0, open).find("hsla") == std::string_view::npos)
    return false;  // "rgb(0, 0, 0)": the last number is blue, not an alpha
  std::string_view alpha = trimmed(arguments.substr(cut + 1));
  const bool percent = alpha.ends_with('%');
  if (percent) alpha.remove_suffix(1);
  double value = 1;
  const auto [end, error] = std::from_chars(alpha.data(), alpha.data() + alpha.size(), value);
  // The whole text must be a number: "0%" has lost its sign by now and reads as 0, while a word
  // such as "none" fails and counts as opaque.
  if (error != std::errc{} || end != alpha.data() + alpha.size()) return false;
  return value <= 0;
}

bool hasImage(std::string_view image) {
  image = trimmed(image);
  return !image.empty() && image != "none";
}

bool paintsBackground(const BoxBackground& box) {
  return !isTransparent(box.colour) || hasImage(box.image);
}

}  // namespace

Backdrop backdropFor(const BoxBackground& root, const BoxBackground& body) {
  return paintsBackground(root) || paintsBackground(body) ? Backdrop::siteColour : Backdrop::white;
}

}  // namespace kv::rules
