#pragma once
#include <string_view>

namespace kv::rules {

// The texts a page posts to the client: the page script writes them, the bridge reads them.
// An address to open in the browser follows the open prefix.
inline constexpr std::string_view openMessagePrefix = "kv:open:";
inline constexpr std::string_view updateMessage = "kv:update";

}  // namespace kv::rules
