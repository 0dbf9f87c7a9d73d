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
  // The image as drawn for the panel (PNG), and the same design drawn large (PNG, may be
  // empty) for panels that show icons big or at 2x.
  virtual void setIcon(std::span<const unsigned char> png,
                       std::span<const unsigned char> largePng) = 0;
  virtual void setTooltip(const std::string& text) = 0;
  virtual void attach(Menu& menu) = 0;
};

}  // namespace kv::desktop
