#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kv::rules {

// Whether a navigation is the web engine's own answer to a drop the page did not take (it
// loads what was dropped): target is the address the navigation asks for, dropped what the
// user just let go on the view (addresses or text). Such a navigation is refused: a drop
// never takes the window anywhere. An address compares as the engine writes it back (a
// bare host gets its "/").
bool followsDrop(std::string_view target, const std::vector<std::string>& dropped);

}  // namespace kv::rules
