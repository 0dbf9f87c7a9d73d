#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "rules/work_area_fit.hpp"

namespace kv::rules {

// The zoom levels the View menu steps between; a saved level outside them is not ours.
inline constexpr double minZoom = 0.3, maxZoom = 5.0;

// What the main window remembers across runs. A value that was never saved, or that the
// client would never have written, is left at its default.
struct WindowState {
  std::optional<Size> size;       // the size when neither maximised nor full screen
  std::optional<Point> position;  // top-left corner, where the display lets a window place itself
  bool maximized = false;
  double zoom = 1.0;
  bool operator==(const WindowState&) const = default;
};

// Reads the key file text the client writes. Missing, corrupt or hostile text never fails:
// each value that is absent, malformed or out of range keeps its default.
WindowState readWindowState(std::string_view text);

// The key file text for state, which readWindowState reads back unchanged.
std::string writeWindowState(const WindowState& state);

}  // namespace kv::rules
