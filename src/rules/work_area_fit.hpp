#pragma once

namespace kv::rules {

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// The size a window opens at on a monitor whose work area (the screen less panels and
// docks, and less the title bar the window will get) is workArea: the wanted size where it
// fits, shrunk side by side where it does not, never below minSize, which the window needs
// to stay usable, even where that runs off a tiny screen. A work area with a side of 0 or
// less is unknown: that side keeps the wanted size.
Size fitToWorkArea(Size wanted, Size workArea, Size minSize);

}  // namespace kv::rules
