#include "client/show_page.hpp"

#include "build_config.hpp"

namespace kv::client {

ShowPage makeShowPage(desktop::Window& window, std::string siteBase) {
  return [&window, siteBase = std::move(siteBase)](std::string_view path, PageSound sound) {
    // The user already watches it in its own window: that one is what they asked for.
    if (path == liveTvPath && window.bringLiveTvForward()) return;
    // Joined unchanged: the paths are fixed texts that start with "/".
    if (!path.empty()) {
      const std::string url = siteBase + std::string(path);
      if (sound == PageSound::withSound) {
        window.setUrlWithSound(url);
      } else {
        window.setUrl(url);
      }
    }
    window.show();
    window.focus();
  };
}

desktop::WindowSettings mainWindowSettings(std::string_view siteBase) {
  return {
      .name = "main",
      .title = kv::build::appName,
      .width = 1440,
      .height = 900,
      .minWidth = 420,
      .minHeight = 560,
      .url = std::string(siteBase) + "/",
      .background = {.red = 0x11, .green = 0x1b, .blue = 0x21, .alpha = 0xff},
      .site = std::string(siteBase),
      .remember = true,
      .liveTvUrl = std::string(siteBase) + std::string(liveTvPath),
  };
}

std::function<void(desktop::CloseEvent&)> closeToHide(desktop::Window& window) {
  return [&window](desktop::CloseEvent& event) {
    window.hide();
    event.cancel();
  };
}

}  // namespace kv::client
