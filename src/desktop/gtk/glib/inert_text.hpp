#pragma once
#include <string>
#include <string_view>

namespace kv::desktop::gtk {

// Text from the network made inert for places that read markup: notification bodies (servers
// with the "body-markup" capability read a subset of HTML) and tray labels (some panels read
// dbusmenu labels as rich text). Control characters go; so do invalid UTF-8 bytes, as U+FFFD.

// For a notification body: "&", "<", ">", '"' and "'" as entities, line feeds kept.
std::string escapedForMarkup(std::string_view text);

// For a menu label: no markup characters at all (an entity would show as written), no line
// breaks, and no "_", which dbusmenu reads as an access key.
std::string plainLabel(std::string_view text);

}  // namespace kv::desktop::gtk
