#pragma once
#include <optional>
#include <string>

namespace kv::desktop {

// The outcome of a desktop operation: empty when it worked, else what went wrong.
using Error = std::optional<std::string>;

}  // namespace kv::desktop
