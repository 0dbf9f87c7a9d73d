#pragma once
#include <string>

#include "desktop/gtk/window/site_window.hpp"
#include "desktop/window.hpp"

namespace kv::desktop::gtk {

// "$XDG_STATE_HOME/<appId>/live-tv-window.ini": the small Live TV window's size and place,
// apart from the other windows of the site.
std::string liveTvWindowStatePath(const std::string& appId);

// The main window's settings made small: a 480×270 picture (16:9) plus the frame, and a
// minimum that still shows a picture rather than the main window's minimum.
WindowSettings liveTvWindowSettings(const WindowSettings& main);

// Kept above other windows where the desktop lets a program ask, with its own state file, and
// its stream with sound: the user asked for it by name.
SiteWindow::Options liveTvWindowOptions(const std::string& appId);

}  // namespace kv::desktop::gtk
