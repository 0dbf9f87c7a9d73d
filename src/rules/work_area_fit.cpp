/*
 * Fits a window's size to a work area and decides whether its saved position can be used again, by
 * arithmetic on the given numbers alone.
 */
#include "rules/work_area_fit.hpp"

#include <algorithm>

namespace kv::rules {

namespace {

int fitSide(int wanted, int available, int minimum) {
  // The minimum is applied last and wins: wanting 1200 with a minimum of 400 gives 1000 where 1000
  // is available, 400 where 300 is, and 1200 where 0 is.
  const int fitted = available > 0 ? std::min(wanted, available) : wanted;
  return std::max(fitted, minimum);
}

}  // namespace

Size fitToWorkArea(Size wanted, Size workArea, Size minSize) {
  return {fitSide(wanted.width, workArea.width, minSize.width),
          fitSide(wanted.height, workArea.height, minSize.height)};
}

std::optional<Point> positionToRestore(Point saved, Size size, std::span<const Rect> workAreas) {
  if (size.width <= 0 || size.height <= 0) return std::nullopt;
  // 64-bit sums: hostile saved values must not wrap around into a fit.
  const auto within = [&](const Rect& area) {
    const long long right = static_cast<long long>(saved.x) + size.width;
    const long long bottom = static_cast<long long>(saved.y) + size.height;
    // Touching the edge still fits: on an area from 0 to 1920, a window 800 wide fits at x 1120
    // but not at 1121.
    return area.width > 0 && area.height > 0 && saved.x >= area.x && saved.y >= area.y &&
           right <= static_cast<long long>(area.x) + area.width &&
           bottom <= static_cast<long long>(area.y) + area.height;
  };
  for (const Rect& area : workAreas)
    if (within(area)) return saved;
  return std::nullopt;
}

}  // namespace kv::rules
