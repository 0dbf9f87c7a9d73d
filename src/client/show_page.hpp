#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "desktop/window.hpp"

namespace kv::client {

// Brings the main window back and to the front, after loading siteBase + path when the
// path is not empty. Holds the window and siteBase.
using ShowPage = std::function<void(std::string_view path)>;

ShowPage makeShowPage(desktop::Window& window, std::string siteBase);

// The main window's settings, opening siteBase + "/".
desktop::WindowSettings mainWindowSettings(std::string_view siteBase);

// Closing the main window only hides it: the hook hides, then cancels the close.
std::function<void(desktop::CloseEvent&)> closeToHide(desktop::Window& window);

}  // namespace kv::client
