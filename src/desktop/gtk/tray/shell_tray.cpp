#define G_LOG_DOMAIN "kv-tray-shell-tray"
#include "desktop/gtk/tray/shell_tray.hpp"

#include <libayatana-appindicator/app-indicator.h>

#include "desktop/gtk/tray/tray_badge.hpp"
#include "desktop/gtk/tray/tray_icon_theme.hpp"
#include "rules/live_status.hpp"
#include "rules/unread_count.hpp"

namespace kv::desktop::gtk {

ShellTray::~ShellTray() { remove(); }

void ShellTray::setIcon(std::span<const unsigned char> png,
                        std::span<const unsigned char> largePng) {
  {
    std::lock_guard lock(mutex_);
    png_.assign(png.begin(), png.end());
    largePng_.assign(largePng.begin(), largePng.end());
  }
  shell_.ui.call([this] {
    if (indicator_) applyIcon();
  });
}

void ShellTray::setTooltip(const std::string& text) {
  {
    std::lock_guard lock(mutex_);
    tooltip_ = text;
  }
  shell_.ui.call([this] {
    if (indicator_) applyTitle();
  });
}

void ShellTray::attach(Menu& menu) {
  // Menus come from this shell's createMenu, so they are GtkTrayMenus.
  auto* trayMenu = dynamic_cast<ShellMenu*>(&menu);
  {
    std::lock_guard lock(mutex_);
    menu_ = trayMenu;
  }
  shell_.ui.call([this, trayMenu] {
    if (indicator_ && trayMenu) app_indicator_set_menu(indicator_.get(), trayMenu->native());
  });
}

void ShellTray::build(const PrivateDir* folder) {
  if (indicator_) return;
  folder_ = folder;
  indicator_.reset(
      app_indicator_new(appId_.c_str(), "", APP_INDICATOR_CATEGORY_APPLICATION_STATUS));
  applyIcon();
  applyTitle();
  ShellMenu* menu;
  {
    std::lock_guard lock(mutex_);
    menu = menu_;
  }
  if (menu) app_indicator_set_menu(indicator_.get(), menu->native());
  if (count_ > 0)
    app_indicator_set_label(indicator_.get(), kv::rules::badgeText(count_).c_str(), "99+");
  app_indicator_set_status(indicator_.get(), APP_INDICATOR_STATUS_ACTIVE);
}

void ShellTray::remove() {
  if (!indicator_) return;
  app_indicator_set_status(indicator_.get(), APP_INDICATOR_STATUS_PASSIVE);
  indicator_.reset();
}

void ShellTray::applyIcon() {
  std::vector<unsigned char> png, large;
  {
    std::lock_guard lock(mutex_);
    png = png_;
    large = largePng_;
  }
  if (png.empty() || !folder_) return;
  if (count_ > 0) {
    png = drawBadge(png, kv::rules::badgeText(count_));
    if (!large.empty()) large = drawBadge(large, kv::rules::badgeText(count_));
  }
  if (png.empty()) return;
  // The indicator names icons from a theme folder; a new name per image, since panels
  // cache images by name. The image it replaces is no longer named anywhere: its files go.
  const std::string name = appId_ + "-tray-" + std::to_string(++iconVersion_);
  const std::span<const unsigned char> sizes[] = {png, large};
  if (!writeTrayIconTheme(*folder_, name, sizes)) {
    removeTrayIconTheme(*folder_, name);
    return;
  }
  app_indicator_set_icon_theme_path(indicator_.get(), folder_->path().c_str());
  app_indicator_set_icon_full(indicator_.get(), name.c_str(), shell_.name.c_str());
  if (!iconName_.empty()) removeTrayIconTheme(*folder_, iconName_);
  iconName_ = name;
}

void ShellTray::applyTitle() {
  std::string title;
  {
    std::lock_guard lock(mutex_);
    title = tooltip_.empty() ? shell_.name : tooltip_;
  }
  const std::optional<std::string_view> since =
      offlineSince_ ? std::optional<std::string_view>(*offlineSince_) : std::nullopt;
  title = kv::rules::titleWithCount(kv::rules::liveTitle(title, since), count_);
  app_indicator_set_title(indicator_.get(), title.c_str());
}

void ShellTray::setOfflineSince(const std::optional<std::string>& since) {
  if (since == offlineSince_) return;
  offlineSince_ = since;
  g_debug("tray title: %s%s", since ? "offline since " : "live again", since ? since->c_str() : "");
  if (indicator_) applyTitle();
}

void ShellTray::setCount(unsigned count) {
  if (count == count_) return;
  count_ = count;
  if (!indicator_) return;
  applyIcon();
  applyTitle();
  // The guide keeps the label's width steady whatever the count.
  app_indicator_set_label(indicator_.get(), kv::rules::badgeText(count).c_str(), "99+");
}

}  // namespace kv::desktop::gtk
