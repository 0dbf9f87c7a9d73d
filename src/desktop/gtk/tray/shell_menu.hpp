#pragma once
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "desktop/gtk/base/shell_context.hpp"
#include "desktop/gtk/glib/glib_ptr.hpp"
#include "desktop/menu.hpp"

namespace kv::desktop::gtk {

class ShellMenuItem final : public MenuItem {
 public:
  explicit ShellMenuItem(std::string label) : label_(std::move(label)) {}
  ShellMenuItem(const ShellMenuItem&) = delete;
  ShellMenuItem& operator=(const ShellMenuItem&) = delete;
  ShellMenuItem(ShellMenuItem&&) = delete;
  ShellMenuItem& operator=(ShellMenuItem&&) = delete;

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
class ShellMenu final : public Menu {
 public:
  explicit ShellMenu(ShellContext& shell) : shell_(shell) {}
  ShellMenu(const ShellMenu&) = delete;
  ShellMenu& operator=(const ShellMenu&) = delete;
  ShellMenu(ShellMenu&&) = delete;
  ShellMenu& operator=(ShellMenu&&) = delete;
  ~ShellMenu() override;

  MenuItem& addEntry(const std::string& label) override;
  void addSeparator() override;
  void refresh() override;

  // UI thread: the native menu, made on first use and kept.
  GtkMenu* native();
  void destroyNative();

 private:
  struct Row {
    std::unique_ptr<ShellMenuItem> entry;  // none for a separator
    GtkWidget* item = nullptr;
  };
  ShellContext& shell_;
  std::mutex mutex_;
  std::vector<Row> rows_;
  GObjectPtr<GtkWidget> menu_;  // a floating GtkMenu sunk into our own reference
};

}  // namespace kv::desktop::gtk
