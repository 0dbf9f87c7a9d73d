/*
 * Keeps the tray's labels, actions, image and tooltip as plain data under mutexes, and builds the
 * GTK menu and indicator from them later. Setters store the new value first and then update the
 * native object through shell_.ui.call, if it exists by then. Values set before build are
 * therefore not lost: build and native read whatever is stored at that point.
 */
#include "desktop/gtk/tray.hpp"

#include <libayatana-appindicator/app-indicator.h>

#include "desktop/gtk/closure.hpp"

namespace kv::desktop::gtk {

void TrayMenuEntry::setLabel(const std::string& label) {
  std::lock_guard lock(mutex_);
  label_ = label;
}

void TrayMenuEntry::onPick(std::function<void()> action) {
  std::lock_guard lock(mutex_);
  action_ = std::move(action);
}

std::string TrayMenuEntry::label() const {
  std::lock_guard lock(mutex_);
  return label_;
}

void TrayMenuEntry::pick() const {
  // The action is copied and run outside the lock, so it may call setLabel or onPick on this same
  // entry without deadlock.
  std::function<void()> action;
  {
    std::lock_guard lock(mutex_);
    action = action_;
  }
  if (action) action();
}

TrayMenu::~TrayMenu() { destroyNative(); }

MenuItem& TrayMenu::addEntry(const std::string& label) {
  std::lock_guard lock(mutex_);
  rows_.push_back({std::make_unique<TrayMenuEntry>(label), nullptr});
  // The reference stays good when rows_ grows, because the vector moves the owning pointer and not
  // the entry.
  return *rows_.back().entry;
}

void TrayMenu::addSeparator() {
  std::lock_guard lock(mutex_);
  rows_.push_back({nullptr, nullptr});
}

void TrayMenu::refresh() {
  shell_.ui.call([this] {
    // Without a native menu there is nothing to update: native() reads the current labels when it
    // builds one.
    if (!menu_) return;
    std::lock_guard lock(mutex_);
    for (const auto& row : rows_) {
      // Separators have no entry, and rows added after the menu was built have no item; both are
      // skipped. label() takes the entry's own mutex while the menu's is held, so the order is
      // menu first, then entry.
      if (row.entry && row.item)
        gtk_menu_item_set_label(GTK_MENU_ITEM(row.item), row.entry->label().c_str());
    }
  });
}

// Builds the menu from rows_ once and then returns the same one. Rows added later appear only
// after destroyNative and a new build.
GtkMenu* TrayMenu::native() {
  if (menu_) return GTK_MENU(menu_.get());
  menu_.reset(GTK_WIDGET(g_object_ref_sink(gtk_menu_new())));
  std::lock_guard lock(mutex_);
  for (auto& row : rows_) {
    if (!row.entry) {
      gtk_menu_shell_append(GTK_MENU_SHELL(menu_.get()), gtk_separator_menu_item_new());
      continue;
    }
    row.item = gtk_menu_item_new_with_label(row.entry->label().c_str());
    // Picks run on the UI thread: the client's actions only hand work on and never block.
    TrayMenuEntry* entry = row.entry.get();
    connectAction(row.item, "activate", [entry] { entry->pick(); });
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_.get()), row.item);
  }
  gtk_widget_show_all(menu_.get());
  return GTK_MENU(menu_.get());
}

void TrayMenu::destroyNative() {
  if (!menu_) return;
  {
    std::lock_guard lock(mutex_);
    // Items belong to the GTK menu and die with it, so the rows must forget them before it is
    // destroyed.
    for (auto& row : rows_) row.item = nullptr;
  }
  gtk_widget_destroy(menu_.get());
  menu_.reset();
}

StatusIcon::~StatusIcon() { remove(); }

void StatusIcon::setIcon(std::span<const unsigned char> png) {
  {
    std::lock_guard lock(mutex_);
    png_.assign(png.begin(), png.end());
  }
  shell_.ui.call([this] {
    if (indicator_) applyIcon();
  });
}

void StatusIcon::setTooltip(const std::string& text) {
  {
    std::lock_guard lock(mutex_);
    tooltip_ = text;
  }
  shell_.ui.call([this] {
    if (indicator_) applyTitle();
  });
}

void StatusIcon::attach(Menu& menu) {
  // Menus come from this shell's createMenu, so they are TrayMenus.
  auto* trayMenu = dynamic_cast<TrayMenu*>(&menu);
  {
    std::lock_guard lock(mutex_);
    // Stays null if the cast fails, and then no menu is set.
    menu_ = trayMenu;
  }
  shell_.ui.call([this, trayMenu] {
    if (indicator_ && trayMenu) app_indicator_set_menu(indicator_.get(), trayMenu->native());
  });
}

void StatusIcon::build(const PrivateDir* folder) {
  if (indicator_) return;
  // Must be set before applyIcon, which does nothing without a folder. The folder is not owned and
  // has to outlive its use here.
  folder_ = folder;
  indicator_.reset(
      app_indicator_new(appId_.c_str(), "", APP_INDICATOR_CATEGORY_APPLICATION_STATUS));
  applyIcon();
  applyTitle();
  TrayMenu* menu;
  {
    std::lock_guard lock(mutex_);
    // Copied out so that native(), which takes the menu's mutex, runs without this one held.
    menu = menu_;
  }
  if (menu) app_indicator_set_menu(indicator_.get(), menu->native());
  // Comes last, so the icon, title and menu are in place when the indicator turns active.
  app_indicator_set_status(indicator_.get(), APP_INDICATOR_STATUS_ACTIVE);
}

void StatusIcon::remove() {
  if (!indicator_) return;
  app_indicator_set_status(indicator_.get(), APP_INDICATOR_STATUS_PASSIVE);
  indicator_.reset();
}

void StatusIcon::applyIcon() {
  std::vector<unsigned char> png;
  {
    std::lock_guard lock(mutex_);
    // Working on a copy keeps the mutex free during the file write.
    png = png_;
  }
  if (png.empty() || !folder_) return;
  // The indicator names icons from a theme folder; a new name per image, since panels
  // cache images by name.
  const std::string name = appId_ + "-tray-" + std::to_string(++iconVersion_);
  // With appId_ "app" the first image is "app-tray-1.png" and the next "app-tray-2.png". If the
  // write fails, the indicator keeps its earlier icon.
  if (!folder_->write(name + ".png", png)) return;
  app_indicator_set_icon_theme_path(indicator_.get(), folder_->path().c_str());
  app_indicator_set_icon_full(indicator_.get(), name.c_str(), shell_.name.c_str());
}

void StatusIcon::applyTitle() {
  std::string title;
  {
    std::lock_guard lock(mutex_);
    // An empty tooltip falls back to the shell's name.
    title = tooltip_.empty() ? shell_.name : tooltip_;
  }
  app_indicator_set_title(indicator_.get(), title.c_str());
}

}  // namespace kv::desktop::gtk
