#pragma once
#include <string_view>

#include "rules/frame.hpp"
#include "rules/origin.hpp"

namespace kv::rules {

// A page's own print() (the menu's Print is the user's and always works).
struct PagePrintFacts {
  Origin site;
  std::string_view page;  // the main frame's document
  Frame frame = Frame::main;
  bool userActed = false;  // the user's click or key just before
};

// Only the site's main document may open the print dialog, and only right after the user
// acted: a frame, another origin, or a script on a timer gets nothing.
bool mayPrintPage(const PagePrintFacts& facts);

}  // namespace kv::rules
