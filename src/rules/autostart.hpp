#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace kv::rules {

// The flag the autostart entry starts the client with: the window stays in the tray.
inline constexpr char hiddenFlag[] = "-hidden";

struct AutostartApp {
  std::string_view name;     // "KestraVane"
  std::string_view comment;  // one line about it
  std::string_view program;  // absolute path of the executable
  std::string_view icon;     // icon name in the theme
};

// The desktop entry that starts the client with -hidden when the user logs in. None when the
// program's path cannot be written into a desktop entry (it is not UTF-8).
std::optional<std::string> autostartEntry(const AutostartApp& app);

// Whether an autostart entry's text starts the client at login: a desktop entry that the
// user (or the desktop's own settings) has not switched off with Hidden or
// X-GNOME-Autostart-enabled.
bool autostartEnabled(std::string_view entryText);

}  // namespace kv::rules
