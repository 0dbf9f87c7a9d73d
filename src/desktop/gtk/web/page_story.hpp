#pragma once
#include <optional>
#include <string>

#include "rules/origin.hpp"

namespace kv::desktop::gtk {

// What the page owner knows of the main frame at one moment, for the parts that answer the
// page's other questions (permissions, password dialogs, print, full screen).
struct PageStory {
  std::string shown;                        // the document the main frame shows
  std::optional<kv::rules::Origin> shownOrigin;  // ... its origin; none for about:, data:
  std::string loading;  // the main frame's load under way, before it shows; empty when none
};

}  // namespace kv::desktop::gtk
