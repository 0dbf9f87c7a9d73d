#pragma once
#include <gtk/gtk.h>

#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "desktop/gtk/base/private_dir.hpp"
#include "desktop/gtk/base/shell_context.hpp"
#include "desktop/gtk/glib/glib_ptr.hpp"
#include "desktop/gtk/tray/shell_menu.hpp"
#include "desktop/tray.hpp"

typedef struct _AppIndicator AppIndicator;

namespace kv::desktop::gtk {

// The status icon: an AppIndicator with the tray image and the attached menu.
class ShellTray final : public Tray {
 public:
  ShellTray(ShellContext& shell, std::string appId) : shell_(shell), appId_(std::move(appId)) {}
  ShellTray(const ShellTray&) = delete;
  ShellTray& operator=(const ShellTray&) = delete;
  ShellTray(ShellTray&&) = delete;
  ShellTray& operator=(ShellTray&&) = delete;
  ~ShellTray() override;

  void setIcon(std::span<const unsigned char> png,
               std::span<const unsigned char> largePng) override;
  void setTooltip(const std::string& text) override;
  void attach(Menu& menu) override;

  // UI thread: puts the icon into the panel; images go to files in folder.
  void build(const PrivateDir* folder);
  // UI thread: the site's unread count, as a badge on the icon, in the title and, where
  // the panel shows labels, beside the icon. 0 takes all three away.
  void setCount(unsigned count);
  // UI thread: the clock time the site was first missed, said in the title; nullopt once
  // it is reached again.
  void setOfflineSince(const std::optional<std::string>& since);
  // Takes the icon off the panel.
  void remove();

 private:
  void applyIcon();
  void applyTitle();

  ShellContext& shell_;
  const std::string appId_;
  std::mutex mutex_;
  std::vector<unsigned char> png_;
  std::vector<unsigned char> largePng_;
  std::string tooltip_;
  ShellMenu* menu_ = nullptr;
  unsigned count_ = 0;                       // UI thread
  std::optional<std::string> offlineSince_;  // UI thread

  const PrivateDir* folder_ = nullptr;
  int iconVersion_ = 0;
  std::string iconName_;  // the image the indicator shows now
  GObjectPtr<AppIndicator> indicator_;
};

}  // namespace kv::desktop::gtk
