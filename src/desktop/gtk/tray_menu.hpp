#pragma once
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "desktop/gtk/glib_ptr.hpp"
#include "desktop/gtk/shell_context.hpp"
#include "desktop/menu.hpp"

namespace kv::desktop::gtk {

class GtkTrayMenuItem final : public MenuItem {
 public:
  explicit GtkTrayMenuItem(std::string label) : label_(std::move(label)) {}
  GtkTrayMenuItem(const GtkTrayMenuItem&) = delete;
  GtkTrayMenuItem& operator=(const GtkTrayMenuItem&) = delete;
  GtkTrayMenuItem(GtkTrayMenuItem&&) = delete;
  GtkTrayMenuItem& operator=(GtkTrayMenuItem&&) = delete;

  void setLabel(const std::string& label) override;
  void onPick(std::function<void()> action) override;

  std::string label() const;
  void pick() const;

 private:
  mutable std::mutex mutex_;
  std::string label_;
  std::function<void()> action_;
};

// A menu of text entries and separators; its GtkMenu is made when the shell runs.
class GtkTrayMenu final : public Menu {
 public:
  explicit GtkTrayMenu(ShellContext& shell) : shell_(shell) {}
  GtkTrayMenu(const GtkTrayMenu&) = delete;
  GtkTrayMenu& operator=(const GtkTrayMenu&) = delete;
  GtkTrayMenu(GtkTrayMenu&&) = delete;
  GtkTrayMenu& operator=(GtkTrayMenu&&) = delete;
  ~GtkTrayMenu() override;

  MenuItem& addEntry(const std::string& label) override;
  void addSeparator() override;
  void refresh() override;

  // UI thread: the native menu, made on first use and kept.
  GtkMenu* native();
  void destroyNative();

 private:
  struct Row {
    std::unique_ptr<GtkTrayMenuItem> entry;  // none for a separator
    GtkWidget* item = nullptr;
  };
  ShellContext& shell_;
  std::mutex mutex_;
  std::vector<Row> rows_;
  GObjectPtr<GtkWidget> menu_;  // a floating GtkMenu sunk into our own reference
};

}  // namespace kv::desktop::gtk
