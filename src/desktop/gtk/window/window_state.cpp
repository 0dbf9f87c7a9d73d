#define G_LOG_DOMAIN "kv-window-window-state"
#include "desktop/gtk/window/window_state.hpp"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "desktop/gtk/app/private_dir.hpp"
#include "desktop/gtk/glib/signal.hpp"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace kv::desktop::gtk {

namespace {

using kv::rules::Size;

constexpr guint saveDelayMs = 500;
// The file holds a handful of short lines; anything larger is not ours.
constexpr std::size_t maxStateFileSize = 64 * 1024;

bool canPlaceWindows(GtkWindow* window) {
#ifdef GDK_WINDOWING_X11
  return GDK_IS_X11_DISPLAY(gtk_widget_get_display(GTK_WIDGET(window)));
#else
  (void)window;
  return false;
#endif
}

GdkMonitor* monitorHolding(GdkDisplay* display, kv::rules::Point point) {
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    if (point.x >= area.x && point.x < area.x + area.width && point.y >= area.y &&
        point.y < area.y + area.height)
      return monitor;
  }
  return nullptr;
}

}  // namespace

std::string windowStatePath(const std::string& appId) {
  return std::string(g_get_user_state_dir()) + "/" + appId + "/window.ini";
}

kv::rules::WindowState loadWindowState(const std::string& path) {
  // Non-blocking and no links: a FIFO or a link planted at the name must not hold up or
  // redirect the start.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
      static_cast<std::size_t>(info.st_size) <= maxStateFileSize) {
    text.resize(maxStateFileSize + 1);
    std::size_t length = 0;
    for (ssize_t got; length < text.size() &&
                      (got = ::read(fd, text.data() + length, text.size() - length)) > 0;)
      length += static_cast<std::size_t>(got);
    text.resize(length <= maxStateFileSize ? length : 0);
  }
  ::close(fd);
  return kv::rules::readWindowState(text);
}

void restoreWindow(GtkWindow* window, WebKitWebView* view, const kv::rules::WindowState& state) {
  if (state.position && canPlaceWindows(window) &&
      monitorHolding(gtk_widget_get_display(GTK_WIDGET(window)), *state.position)) {
    gtk_window_move(window, state.position->x, state.position->y);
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
  const std::string text = kv::rules::writeWindowState(state_);
  makeOwnFolderFor(path_);
  g_file_set_contents_full(path_.c_str(), text.data(), static_cast<gssize>(text.size()),
                           G_FILE_SET_CONTENTS_CONSISTENT, 0600, nullptr);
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
