#pragma once
#include <gtk/gtk.h>

#include <chrono>
#include <optional>
#include <vector>

#include "desktop/gtk/glib/glib_ptr.hpp"

namespace kv::desktop::gtk {

// When the user last clicked or typed in a web view. Only what the display server delivers
// counts: a page's script can neither make nor replay these events. UI thread only.
class UserAction final {
 public:
  using Clock = std::chrono::steady_clock;

  void attach(GtkWidget* view);
  // Whether the user acted within `period` before now.
  bool within(Clock::duration period) const;
  // Like within(), and the action is used up: one click or key answers for one thing.
  bool take(Clock::duration period);

 private:
  void onInput(GdkEvent* event);

  std::optional<Clock::time_point> last_;
  std::vector<SignalConnection> signals_;
};

}  // namespace kv::desktop::gtk
