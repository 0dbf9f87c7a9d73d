#pragma once
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "desktop/gtk/glib_ptr.hpp"
#include "desktop/gtk/private_dir.hpp"
#include "desktop/gtk/shell_context.hpp"
#include "desktop/tray.hpp"

typedef struct _AppIndicator AppIndicator;

namespace kv::desktop::gtk {

class TrayMenuEntry final : public MenuItem {
 public:
  explicit TrayMenuEntry(std::string label) : label_(std::move(label)) {}
  TrayMenuEntry(const TrayMenuEntry&) = delete;
  TrayMenuEntry& operator=(const TrayMenuEntry&) = delete;
  TrayMenuEntry(TrayMenuEntry&&) = delete;
  TrayMenuEntry& operator=(TrayMenuEntry&&) = delete;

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
class TrayMenu final : public Menu {
 public:
  explicit TrayMenu(ShellContext& shell) : shell_(shell) {}
  TrayMenu(const TrayMenu&) = delete;
  TrayMenu& operator=(const TrayMenu&) = delete;
  TrayMenu(TrayMenu&&) = delete;
  TrayMenu& operator=(TrayMenu&&) = delete;
  ~TrayMenu() override;

  MenuItem& addEntry(const std::string& label) override;
  void addSeparator() override;
  void refresh() override;

  // UI thread: the native menu, made on first use and kept.
  GtkMenu* native();
  void destroyNative();

 private:
  struct Row {
    std::unique_ptr<TrayMenuEntry> entry;  // none for a separator
    GtkWidget* item = nullptr;
  };
  ShellContext& shell_;
  std::mutex mutex_;
  std::vector<Row> rows_;
  GObjectPtr<GtkWidget> menu_;  // a floating GtkMenu sunk into our own reference
};

// The status icon: an AppIndicator with the tray image and the attached menu.
class StatusIcon final : public Tray {
 public:
  StatusIcon(ShellContext& shell, std::string appId) : shell_(shell), appId_(std::move(appId)) {}
  StatusIcon(const StatusIcon&) = delete;
  StatusIcon& operator=(const StatusIcon&) = delete;
  StatusIcon(StatusIcon&&) = delete;
  StatusIcon& operator=(StatusIcon&&) = delete;
  ~StatusIcon() override;

  void setIcon(std::span<const unsigned char> png) override;
  void setTooltip(const std::string& text) override;
  void attach(Menu& menu) override;

  // UI thread: puts the icon into the panel; images go to files in folder.
  void build(const PrivateDir* folder);
  // Takes the icon off the panel.
  void remove();

 private:
  void applyIcon();
  void applyTitle();

  ShellContext& shell_;
  const std::string appId_;
  std::mutex mutex_;
  std::vector<unsigned char> png_;
  std::string tooltip_;
  TrayMenu* menu_ = nullptr;

  const PrivateDir* folder_ = nullptr;
  int iconVersion_ = 0;
  GObjectPtr<AppIndicator> indicator_;
};

}  // namespace kv::desktop::gtk
