#pragma once
#include <span>
#include <string>

#include "desktop/menu.hpp"

namespace kv::desktop {

// The status icon with its menu. On Linux this is an AppIndicator; a desktop without a
// tray host shows none, and the shell then keeps the main window reachable (see App).
class Tray {
 public:
  virtual ~Tray() = default;
  virtual void setIcon(std::span<const unsigned char> png) = 0;
  virtual void setTooltip(const std::string& text) = 0;
  virtual void attach(Menu& menu) = 0;
};

}  // namespace kv::desktop
