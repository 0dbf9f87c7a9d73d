#pragma once
#include <span>
#include <string>

#include "desktop/gtk/base/private_dir.hpp"

namespace kv::desktop::gtk {

// Writes one tray image as an icon theme that panels look up at the size they draw (22 px,
// 44 px on a 2x screen, more on large panels): each PNG in hicolor/<side>x<side>/apps/ under
// the folder, and the first one also flat in the folder for panels that only look there.
// Gives false when a file could not be written.
bool writeTrayIconTheme(const PrivateDir& folder, const std::string& name,
                        std::span<const std::span<const unsigned char>> pngs);

// Deletes every file writeTrayIconTheme wrote for name.
void removeTrayIconTheme(const PrivateDir& folder, const std::string& name);

}  // namespace kv::desktop::gtk
