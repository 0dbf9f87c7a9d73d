#include "rules/window_state.hpp"

#include <glib.h>

#include <cmath>
#include <memory>

namespace kv::rules {
namespace {

constexpr char group[] = "Window";
// What X11 and Wayland can address; anything beyond was not written by us.
constexpr int maxCoordinate = 32767;

struct KeyFileFree {
  void operator()(GKeyFile* file) const noexcept { g_key_file_free(file); }
};
using KeyFile = std::unique_ptr<GKeyFile, KeyFileFree>;

std::optional<int> readInt(GKeyFile* file, const char* key, int low, int high) {
  GError* error = nullptr;
  const gint value = g_key_file_get_integer(file, group, key, &error);
  if (error) {
    g_error_free(error);
    return std::nullopt;
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

}  // namespace

WindowState readWindowState(std::string_view text) {
  WindowState state;
  KeyFile file(g_key_file_new());
  if (!g_key_file_load_from_data(file.get(), text.data(), text.size(), G_KEY_FILE_NONE, nullptr))
    return state;

  const auto width = readInt(file.get(), "width", 1, maxCoordinate);
  const auto height = readInt(file.get(), "height", 1, maxCoordinate);
  if (width && height) state.size = Size{*width, *height};

  const auto x = readInt(file.get(), "x", -maxCoordinate, maxCoordinate);
  const auto y = readInt(file.get(), "y", -maxCoordinate, maxCoordinate);
  if (x && y) state.position = Point{*x, *y};

  GError* error = nullptr;
  const gboolean maximized = g_key_file_get_boolean(file.get(), group, "maximized", &error);
  if (error) {
    g_error_free(error);
    error = nullptr;
  } else {
    state.maximized = maximized;
  }

  const gdouble zoom = g_key_file_get_double(file.get(), group, "zoom", &error);
  if (error) {
    g_error_free(error);
  } else if (std::isfinite(zoom) && zoom >= minZoom && zoom <= maxZoom) {
    state.zoom = zoom;
  }
  return state;
}

std::string writeWindowState(const WindowState& state) {
  KeyFile file(g_key_file_new());
  if (state.size) {
    g_key_file_set_integer(file.get(), group, "width", state.size->width);
    g_key_file_set_integer(file.get(), group, "height", state.size->height);
  }
  if (state.position) {
    g_key_file_set_integer(file.get(), group, "x", state.position->x);
    g_key_file_set_integer(file.get(), group, "y", state.position->y);
  }
  g_key_file_set_boolean(file.get(), group, "maximized", state.maximized);
  g_key_file_set_double(file.get(), group, "zoom", state.zoom);
  gsize length = 0;
  gchar* data = g_key_file_to_data(file.get(), &length, nullptr);
  std::string text(data, length);
  g_free(data);
  return text;
}

}  // namespace kv::rules
