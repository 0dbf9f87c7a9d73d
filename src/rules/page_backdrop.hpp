#pragma once
#include <string_view>

namespace kv::rules {

// A box's background as the engine computed it: its `background-color` and
// `background-image` values ("rgba(0, 0, 0, 0)", "none" when the page set nothing).
struct BoxBackground {
  std::string_view colour;
  std::string_view image;
};

// What the view paints behind a document.
enum class Backdrop {
  siteColour,  // the window's own colour: the document paints a background of its own
  white,       // the web's default canvas: the document has no background at all
};

// A document whose root and body both have no colour (or a fully transparent one) and no
// image is drawn on white, as a browser draws it; one that gives either a background, even
// a translucent one, shows the window's colour through it.
Backdrop backdropFor(const BoxBackground& root, const BoxBackground& body);

}  // namespace kv::rules
