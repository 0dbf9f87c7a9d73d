#pragma once
#include <optional>
#include <span>

namespace kv::rules {

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Point {
  int x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

// A monitor's work area in the desktop's coordinates.
struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

// The size a window opens at on a monitor whose work area (the screen less panels and
// docks, and less the title bar the window will get) is workArea: the wanted size where it
// fits, shrunk side by side where it does not, never below minSize, which the window needs
// to stay usable, even where that runs off a tiny screen. A work area with a side of 0 or
// less is unknown: that side keeps the wanted size.
Size fitToWorkArea(Size wanted, Size workArea, Size minSize);

// Where a window of size (as fitted) goes back to at saved: there only when the whole window
// lies on one monitor's work area, nothing otherwise, so the desktop places it. A corner on
// screen is not enough: the rest of a wide window would hang off the edge.
std::optional<Point> positionToRestore(Point saved, Size size, std::span<const Rect> workAreas);

}  // namespace kv::rules
