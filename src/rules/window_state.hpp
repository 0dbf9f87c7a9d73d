#pragma once
#include <optional>

#include "rules/work_area_fit.hpp"

// GLib's key file (glib.h): the window state is kept as its [Window] group.
typedef struct _GKeyFile GKeyFile;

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

// Reads the keys the client writes. Missing, corrupt or hostile values never fail: each value
// that is absent, malformed or out of range keeps its default.
WindowState readWindowState(GKeyFile* keys);

// Puts state into keys, which readWindowState reads back unchanged. keys starts empty: what
// state does not hold (a position on Wayland, say) is then no key at all.
void writeWindowState(GKeyFile* keys, const WindowState& state);

}  // namespace kv::rules
