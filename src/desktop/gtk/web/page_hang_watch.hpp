#pragma once
#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "desktop/gtk/glib/glib_ptr.hpp"

namespace kv::desktop::gtk {

// Notices a page whose web process stops answering. Every 2 s it asks the web process for
// a trivial script result (one question at a time), and it listens to WebKit's own verdict
// (is-web-process-responsive); the time without an answer goes to pageHangAction: a bar
// while the window is shown, a reload (the stuck web process ended) once per hang while it
// is hidden. The window's own widgets never wait for the page. UI thread only.
class PageHangWatch final {
 public:
  struct Hooks {
    std::function<bool()> windowShown;
    std::function<void(bool shown)> showBar;  // "The page is not responding"
  };

  PageHangWatch(WebKitWebView* view, Hooks hooks);
  PageHangWatch(const PageHangWatch&) = delete;
  PageHangWatch& operator=(const PageHangWatch&) = delete;
  PageHangWatch(PageHangWatch&&) = delete;
  PageHangWatch& operator=(PageHangWatch&&) = delete;
  ~PageHangWatch();

  // False once a question has gone a second without an answer: keys and clicks meant for the
  // window must not wait on the page then.
  bool answering() const noexcept;

  // The bar's buttons: give the page another 10 s; end its web process and load it again.
  void wait();
  void reload();

 private:
  using Clock = std::chrono::steady_clock;

  void tick();
  void ask();
  void answered();
  void engineSays(bool responsive);
  void setBar(bool shown);
  void endAndReload();
  static void onAnswer(GObject* view, GAsyncResult* result, gpointer self) noexcept;

  WebKitWebView* view_;
  Hooks hooks_;
  std::optional<Clock::time_point> silentSince_;  // the oldest question not answered
  std::optional<Clock::time_point> waitedAt_;     // the user chose Wait in this hang
  bool reloadedThisHang_ = false;
  bool barShown_ = false;
  GObjectPtr<GCancellable> question_;  // the question out now, if any
  SourceId ticker_;
  std::vector<SignalConnection> signals_;
};

}  // namespace kv::desktop::gtk
