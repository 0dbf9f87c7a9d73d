#include "desktop/gtk/tray_menu.hpp"

#include "desktop/gtk/closure.hpp"
#include "desktop/gtk/inert_text.hpp"

namespace kv::desktop::gtk {

void GtkTrayMenuItem::setLabel(const std::string& label) {
  std::lock_guard lock(mutex_);
  label_ = label;
}

void GtkTrayMenuItem::onPick(std::function<void()> action) {
  std::lock_guard lock(mutex_);
  action_ = std::move(action);
}

std::string GtkTrayMenuItem::label() const {
  std::lock_guard lock(mutex_);
  return label_;
}

void GtkTrayMenuItem::pick() const {
  std::function<void()> action;
  {
    std::lock_guard lock(mutex_);
    action = action_;
  }
  if (action) action();
}

GtkTrayMenu::~GtkTrayMenu() { destroyNative(); }

MenuItem& GtkTrayMenu::addEntry(const std::string& label) {
  std::lock_guard lock(mutex_);
  rows_.push_back({std::make_unique<GtkTrayMenuItem>(label), nullptr});
  return *rows_.back().entry;
}

void GtkTrayMenu::addSeparator() {
  std::lock_guard lock(mutex_);
  rows_.push_back({nullptr, nullptr});
}

void GtkTrayMenu::refresh() {
  shell_.ui.call([this] {
    if (!menu_) return;
    std::lock_guard lock(mutex_);
    for (const auto& row : rows_) {
      if (row.entry && row.item)
        gtk_menu_item_set_label(GTK_MENU_ITEM(row.item), plainLabel(row.entry->label()).c_str());
    }
  });
}

GtkMenu* GtkTrayMenu::native() {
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
    GtkTrayMenuItem* entry = row.entry.get();
    connectAction(row.item, "activate", [entry] { entry->pick(); });
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_.get()), row.item);
  }
  gtk_widget_show_all(menu_.get());
  return GTK_MENU(menu_.get());
}

void GtkTrayMenu::destroyNative() {
  if (!menu_) return;
  {
    std::lock_guard lock(mutex_);
    for (auto& row : rows_) row.item = nullptr;
  }
  gtk_widget_destroy(menu_.get());
  menu_.reset();
}

}  // namespace kv::desktop::gtk
