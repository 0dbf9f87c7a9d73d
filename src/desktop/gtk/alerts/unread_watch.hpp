#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <vector>

#include "desktop/gtk/base/shell_context.hpp"
#include "desktop/gtk/glib/glib_ptr.hpp"

namespace kv::desktop::gtk {

// Follows the unread count a page of the site writes at the start of its title ("(3) …"):
// the window's own title shows it, and the shell hands it on to the tray and the launcher.
// Pages of other origins count nothing. While the site cannot be reached the title says
// since when, and the count keeps its last value (our offline page counts nothing). UI
// thread only.
class UnreadWatch final {
 public:
  UnreadWatch(ShellContext& shell, std::string site, std::string windowTitle)
      : shell_(shell), site_(std::move(site)), windowTitle_(std::move(windowTitle)) {}
  UnreadWatch(const UnreadWatch&) = delete;
  UnreadWatch& operator=(const UnreadWatch&) = delete;

  void attach(WebKitWebView* view, GtkWindow* window);
  unsigned count() const noexcept { return count_; }
  // The clock time the site was first missed; nullopt once a page has loaded again.
  void setOfflineSince(const std::optional<std::string>& since);

 private:
  void update();
  void applyTitle();

  ShellContext& shell_;
  const std::string site_;
  const std::string windowTitle_;
  WebKitWebView* view_ = nullptr;
  GtkWindow* window_ = nullptr;
  unsigned count_ = 0;
  std::optional<std::string> offlineSince_;
  std::vector<SignalConnection> signals_;
};

}  // namespace kv::desktop::gtk
