#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace kv::rules {

// A time of day as the client writes it in titles: 24-hour, two digits each, "09:05".
std::string clockTime(int hour, int minute);

// What the window's title and the tray's tooltip say: "KestraVane — offline since 10:32"
// while the site cannot be reached (offlineSince is the clock time it was last reached, or
// failed first), the title alone while it can.
std::string liveTitle(std::string_view title, std::optional<std::string_view> offlineSince);

}  // namespace kv::rules
