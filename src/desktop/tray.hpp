#pragma once
#include <cstddef>
#include <functional>
#include <span>
#include <string>

namespace kv::desktop {

// One plain text entry of a menu. Safe from any thread.
class MenuItem {
 public:
  virtual ~MenuItem() = default;
  // Stores the label; the native entry shows it at the next refresh of its menu.
  virtual void setLabel(const std::string& label) = 0;
  // Called each time the entry is picked (on the UI thread here: actions must not block).
  virtual void onPick(std::function<void()> action) = 0;
};

class Menu {
 public:
  virtual ~Menu() = default;
  // Appends a plain text entry; the reference stays valid for the menu's life.
  virtual MenuItem& addEntry(const std::string& label) = 0;
  virtual void addSeparator() = 0;
  // Rebuilds the native menu from its entries on the UI thread and waits for that; does
  // nothing before the shell runs.
  virtual void refresh() = 0;
};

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
