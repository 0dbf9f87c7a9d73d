#pragma once
#include <functional>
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

}  // namespace kv::desktop
