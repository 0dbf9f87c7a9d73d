#define G_LOG_DOMAIN "kv-window-window-state"
#include "desktop/gtk/window/window_state.hpp"

#include <vector>

#include "desktop/gtk/base/user_key_file.hpp"
#include "desktop/gtk/glib/signal.hpp"
#include "desktop/gtk/window/first_size.hpp"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace kv::desktop::gtk {

namespace {

using kv::rules::Size;

constexpr guint saveDelayMs = 500;

bool canPlaceWindows(GtkWindow* window) {
#ifdef GDK_WINDOWING_X11
  return GDK_IS_X11_DISPLAY(gtk_widget_get_display(GTK_WIDGET(window)));
#else
  (void)window;
  return false;
#endif
}

std::vector<kv::rules::Rect> workAreas(GdkDisplay* display) {
  std::vector<kv::rules::Rect> areas;
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    GdkRectangle area{};
    gdk_monitor_get_workarea(gdk_display_get_monitor(display, i), &area);
    areas.push_back({area.x, area.y, area.width, area.height});
  }
  return areas;
}

// The size the first show gives the window (fitFirstSize, where GTK draws no title bar of its
// own on X11).
Size fittedSize(GtkWindow* window, const kv::rules::WindowState& state, Size minSize) {
  Size wanted{};
  gtk_window_get_default_size(window, &wanted.width, &wanted.height);
  wanted = state.size.value_or(wanted);
  GdkRectangle area{};
  if (GdkMonitor* monitor = likelyMonitor(gtk_widget_get_display(GTK_WIDGET(window))))
    gdk_monitor_get_workarea(monitor, &area);
  return kv::rules::fitToWorkArea(wanted, {area.width, area.height}, minSize);
}

}  // namespace

std::string windowStatePath(const std::string& appId) {
  return std::string(g_get_user_state_dir()) + "/" + appId + "/window.ini";
}

kv::rules::WindowState loadWindowState(const std::string& path) {
  return kv::rules::readWindowState(loadUserKeyFile(path).keys.get());
}

void restoreWindow(GtkWindow* window, WebKitWebView* view, const kv::rules::WindowState& state,
                   Size minSize) {
  if (state.position && canPlaceWindows(window)) {
    const auto areas = workAreas(gtk_widget_get_display(GTK_WIDGET(window)));
    if (const auto place = kv::rules::positionToRestore(
            *state.position, fittedSize(window, state, minSize), areas)) {
      gtk_window_move(window, place->x, place->y);
    } else {
      g_debug("saved window position dropped: the window would not lie on one screen");
    }
  }
  if (state.maximized) gtk_window_maximize(window);
  webkit_web_view_set_zoom_level(view, state.zoom);
}

WindowState::WindowState(std::string path, GtkWindow* window, WebKitWebView* view,
                         kv::rules::WindowState saved)
    : path_(std::move(path)), window_(window), view_(view), state_(std::move(saved)) {
  signals_.push_back(connect(window_, "configure-event", [this](GtkWindow*, GdkEvent*) {
    changed();
    return gboolean(FALSE);  // GTK still handles the event
  }));
  signals_.push_back(
      connect(window_, "window-state-event", [this](GtkWindow*, GdkEventWindowState* event) {
        onWindowState(event);
        return gboolean(FALSE);
      }));
  signals_.push_back(
      connect(view_, "notify::zoom-level", [this](WebKitWebView*, GParamSpec*) { changed(); }));
}

void WindowState::changed() {
  dirty_ = true;
  timer_ = SourceId(g_timeout_add(
      saveDelayMs,
      +[](gpointer self) noexcept -> gboolean {
        auto* memory = static_cast<WindowState*>(self);
        (void)memory->timer_.release();  // this source ends now
        memory->saveNow();
        return G_SOURCE_REMOVE;
      },
      this));
}

void WindowState::saveNow() {
  timer_.reset();
  if (!dirty_) return;
  dirty_ = false;
  // The size and place to come back to: not those of a maximised or full-screen window.
  if (!state_.maximized && !fullscreen_ && gtk_widget_get_visible(GTK_WIDGET(window_))) {
    int width = 0, height = 0;
    gtk_window_get_size(window_, &width, &height);
    if (width > 0 && height > 0) state_.size = Size{width, height};
    if (canPlaceWindows(window_)) {
      int x = 0, y = 0;
      gtk_window_get_position(window_, &x, &y);
      state_.position = kv::rules::Point{x, y};
    }
  }
  state_.zoom = webkit_web_view_get_zoom_level(view_);
  // The file is the client's own and wholly this state: written afresh, it replaces whatever
  // is at the name (a broken file too), and a key the state no longer holds goes.
  const KeyFilePtr keys(g_key_file_new());
  kv::rules::writeWindowState(keys.get(), state_);
  saveUserKeyFile(path_, keys.get());
}

void WindowState::onWindowState(const GdkEventWindowState* event) {
  const auto state = event->new_window_state;
  fullscreen_ = state & GDK_WINDOW_STATE_FULLSCREEN;
  // A minimised or hidden window keeps the maximised state it had.
  if (!(state & (GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_WITHDRAWN)))
    state_.maximized = state & GDK_WINDOW_STATE_MAXIMIZED;
  changed();
}

}  // namespace kv::desktop::gtk
