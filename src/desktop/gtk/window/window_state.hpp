#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "desktop/gtk/glib/glib_ptr.hpp"
#include "rules/window_state.hpp"

namespace kv::desktop::gtk {

// "$XDG_STATE_HOME/<appId>/window.ini": where the main window's state is kept.
std::string windowStatePath(const std::string& appId);

// The saved state at path; the defaults when the file is missing, is not a regular file,
// is too large, or holds nothing readable.
kv::rules::WindowState loadWindowState(const std::string& path);

// Before the window first shows: on X11 its saved position when the whole window, at the size
// the first show fits it to (the saved size, else the window's default, within minSize), lies
// on one monitor's work area (Wayland lets no window place itself); its maximised state and
// the view's zoom level. The saved size goes to the first show's fit to the work area.
void restoreWindow(GtkWindow* window, WebKitWebView* view, const kv::rules::WindowState& state,
                   kv::rules::Size minSize);

// Follows the window's size, position, maximised state and zoom, and writes them to the
// state file half a second after the last change and at saveNow(), through saveUserKeyFile: to
// a temporary name renamed into place, so a crash midway leaves the last good one.
class WindowState final {
 public:
  WindowState(std::string path, GtkWindow* window, WebKitWebView* view,
              kv::rules::WindowState saved);
  WindowState(const WindowState&) = delete;
  WindowState& operator=(const WindowState&) = delete;
  WindowState(WindowState&&) = delete;
  WindowState& operator=(WindowState&&) = delete;
  ~WindowState() = default;

  // Writes the state now if anything changed since the last write (at quit).
  void saveNow();

 private:
  void onWindowState(const GdkEventWindowState* event);
  void changed();

  const std::string path_;
  GtkWindow* window_;
  WebKitWebView* view_;
  kv::rules::WindowState state_;
  bool dirty_ = false;
  bool fullscreen_ = false;
  SourceId timer_;
  std::vector<SignalConnection> signals_;
};

}  // namespace kv::desktop::gtk
