#pragma once
#include <span>
#include <string>
#include <vector>

namespace kv::desktop::gtk {

// The tray image with the unread count drawn on it: a red disc with the text in white at
// the upper right, as panels draw counts. PNG in, PNG out; the image unchanged when the
// text is empty, empty when png is no image.
std::vector<unsigned char> drawBadge(std::span<const unsigned char> png, const std::string& text);

}  // namespace kv::desktop::gtk
