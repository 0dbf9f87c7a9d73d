#pragma once
#include <cstddef>
#include <optional>
#include <string>

namespace kv::desktop::gtk {

// The largest state or settings file of the client: each holds a handful of short lines.
inline constexpr std::size_t userFileLimit = 64 * 1024;

// The text of one of the client's own state or settings files (window.ini, notifications.ini,
// settings.ini, ...), read so that nothing planted at the name can hold up or steer the
// client: the open never blocks (a FIFO) and follows no link, and only a regular file of this
// user, at most limit bytes long, of UTF-8 text without NUL bytes, counts. Anything else is
// nothing, as if the file were absent: the caller falls back to its defaults. Any thread.
std::optional<std::string> readUserFile(const std::string& path, std::size_t limit = userFileLimit);

}  // namespace kv::desktop::gtk
