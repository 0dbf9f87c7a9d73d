/*
 * Derives the small Live TV window's settings from the main window's and gives it a state file and
 * options of its own.
 */
#include "desktop/gtk/window/live_tv_window.hpp"

#include <glib.h>

namespace kv::desktop::gtk {

std::string liveTvWindowStatePath(const std::string& appId) {
  return std::string(g_get_user_state_dir()) + "/" + appId + "/live-tv-window.ini";
}

WindowSettings liveTvWindowSettings(const WindowSettings& main) {
  // Copied first, so settings other than the four sizes below stay the main window's.
  WindowSettings small = main;
  small.width = 480;
  small.height = 270;
  small.minWidth = 240;
  small.minHeight = 135;
  return small;
}

SiteWindow::Options liveTvWindowOptions(const std::string& appId) {
  return {.statePath = liveTvWindowStatePath(appId),
          .role = "live-tv",
          .keepAbove = true,
          .withSound = true};
}

}  // namespace kv::desktop::gtk
