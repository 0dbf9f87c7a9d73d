/*
 * Carries the window's size, position, maximised flag and zoom between WindowState and the
 * [Window] group of a GLib key file. Reading starts from the defaults and replaces them with
 * values that pass their checks, so one bad key does not spoil the rest. Writing checks no ranges.
 */
#include "rules/window_state.hpp"

#include <glib.h>

#include <cmath>

namespace kv::rules {
namespace {

constexpr char group[] = "Window";
// What X11 and Wayland can address; anything beyond was not written by us.
constexpr int maxCoordinate = 32767;

std::optional<int> readInt(GKeyFile* file, const char* key, int low, int high) {
  GError* error = nullptr;
  // GLib returns 0 both for a failure and for a stored 0, so the error tells them apart.
  const gint value = g_key_file_get_integer(file, group, key, &error);
  if (error) {
    g_error_free(error);
    return std::nullopt;
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

}  // namespace

WindowState readWindowState(GKeyFile* file) {
  WindowState state;
  const auto width = readInt(file, "width", 1, maxCoordinate);
  const auto height = readInt(file, "height", 1, maxCoordinate);
  // Width and height count as a pair: one without the other leaves the size unset.
  if (width && height) state.size = Size{*width, *height};

  // Unlike a size, a coordinate may be zero or negative.
  const auto x = readInt(file, "x", -maxCoordinate, maxCoordinate);
  const auto y = readInt(file, "y", -maxCoordinate, maxCoordinate);
  if (x && y) state.position = Point{*x, *y};

  GError* error = nullptr;
  const gboolean maximized = g_key_file_get_boolean(file, group, "maximized", &error);
  if (error) {
    g_error_free(error);
    // GLib needs a null error before the pointer is passed to the next call.
    error = nullptr;
  } else {
    state.maximized = maximized;
  }

  const gdouble zoom = g_key_file_get_double(file, group, "zoom", &error);
  if (error) {
    g_error_free(error);
  } else if (std::isfinite(zoom) && zoom >= minZoom && zoom <= maxZoom) {
    // Both limits are included: 5.0 is kept, while 5.1 or a NaN leaves 1.0.
    state.zoom = zoom;
  }
  return state;
}

void writeWindowState(GKeyFile* file, const WindowState& state) {
  if (state.size) {
    g_key_file_set_integer(file, group, "width", state.size->width);
    g_key_file_set_integer(file, group, "height", state.size->height);
  }
  if (state.position) {
    g_key_file_set_integer(file, group, "x", state.position->x);
    g_key_file_set_integer(file, group, "y", state.position->y);
  }
  g_key_file_set_boolean(file, group, "maximized", state.maximized);
  g_key_file_set_double(file, group, "zoom", state.zoom);
}

}  // namespace kv::rules
