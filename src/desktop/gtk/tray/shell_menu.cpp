#define G_LOG_DOMAIN "kv-tray-shell-menu"
#include "desktop/gtk/tray/shell_menu.hpp"

#include "desktop/gtk/glib/inert_text.hpp"
#include "desktop/gtk/glib/signal.hpp"

namespace kv::desktop::gtk {

void ShellMenuItem::setLabel(const std::string& label) {
  std::lock_guard lock(mutex_);
  label_ = label;
}

void ShellMenuItem::onPick(std::function<void()> action) {
  std::lock_guard lock(mutex_);
  action_ = std::move(action);
}

std::string ShellMenuItem::label() const {
  std::lock_guard lock(mutex_);
  return label_;
}

void ShellMenuItem::pick() const {
  std::function<void()> action;
  {
    std::lock_guard lock(mutex_);
    action = action_;
  }
  if (action) action();
}

ShellMenu::~ShellMenu() { destroyNative(); }

MenuItem& ShellMenu::addEntry(const std::string& label) {
  std::lock_guard lock(mutex_);
  rows_.push_back({std::make_unique<ShellMenuItem>(label), nullptr});
  return *rows_.back().entry;
}

void ShellMenu::addSeparator() {
  std::lock_guard lock(mutex_);
  rows_.push_back({nullptr, nullptr});
}

void ShellMenu::refresh() {
  shell_.ui.call([this] {
    if (!menu_) return;
    std::lock_guard lock(mutex_);
    for (const auto& row : rows_) {
      if (row.entry && row.item)
        gtk_menu_item_set_label(GTK_MENU_ITEM(row.item), plainLabel(row.entry->label()).c_str());
    }
  });
}

GtkMenu* ShellMenu::native() {
  if (menu_) return GTK_MENU(menu_.get());
  menu_.reset(GTK_WIDGET(g_object_ref_sink(gtk_menu_new())));
  std::lock_guard lock(mutex_);
  for (auto& row : rows_) {
    if (!row.entry) {
      gtk_menu_shell_append(GTK_MENU_SHELL(menu_.get()), gtk_separator_menu_item_new());
      continue;
    }
    row.item = gtk_menu_item_new_with_label(plainLabel(row.entry->label()).c_str());
    // Picks run on the UI thread: the client's actions only hand work on and never block.
    ShellMenuItem* entry = row.entry.get();
    connect(row.item, "activate", [entry](GtkWidget*) { entry->pick(); }).release();
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_.get()), row.item);
  }
  gtk_widget_show_all(menu_.get());
  return GTK_MENU(menu_.get());
}

void ShellMenu::destroyNative() {
  if (!menu_) return;
  {
    std::lock_guard lock(mutex_);
    for (auto& row : rows_) row.item = nullptr;
  }
  gtk_widget_destroy(menu_.get());
  menu_.reset();
}

}  // namespace kv::desktop::gtk
