#pragma once
#include <string>

namespace kv::desktop::gtk {

// The unread count for docks and task bars that read com.canonical.Unity.LauncherEntry
// (Plasma's task manager, Dash to Dock, Plank, ...): an Update signal naming the desktop
// entry, with "count" and "count-visible". UI thread only.
class LauncherEntry final {
 public:
  explicit LauncherEntry(const std::string& appId);
  // Sends the count (0 hides it) when it differs from the last one sent.
  void setCount(unsigned count);

 private:
  const std::string appUri_;
  const std::string objectPath_;
  bool sent_ = false;
  unsigned count_ = 0;
};

}  // namespace kv::desktop::gtk
