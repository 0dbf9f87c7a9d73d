#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "desktop/window.hpp"

namespace kv::client {

// What the page that a tray entry shows may play by itself.
enum class PageSound {
  muted,      // as any page: media starts muted until a click in it
  withSound,  // the user picked it to watch and listen: media may start with sound
};

// The page of the tray's "KV mode (Live TV)" entry, and of the small Live TV window.
inline constexpr std::string_view liveTvPath = "/?tv=1";

// Brings the main window back and to the front, after loading siteBase + path when the
// path is not empty; Live TV, when its small window is open, brings that forward instead
// and leaves the main window as it is. Holds the window and siteBase.
using ShowPage = std::function<void(std::string_view path, PageSound sound)>;

ShowPage makeShowPage(desktop::Window& window, std::string siteBase);

// The main window's settings, opening siteBase + "/".
desktop::WindowSettings mainWindowSettings(std::string_view siteBase);

// Closing the main window only hides it: the hook hides, then cancels the close.
std::function<void(desktop::CloseEvent&)> closeToHide(desktop::Window& window);

}  // namespace kv::client
