#define G_LOG_DOMAIN "kv-web-user-action"
#include "desktop/gtk/web/user_action.hpp"

#include "desktop/gtk/glib/signal.hpp"

namespace kv::desktop::gtk {

void UserAction::attach(GtkWidget* view) {
  // The view takes the event as ever: these only look.
  for (const char* signal : {"button-press-event", "key-press-event"}) {
    signals_.push_back(connect(view, signal, [this](GtkWidget*, GdkEvent* event) {
      onInput(event);
      return gboolean(FALSE);
    }));
  }
}

void UserAction::onInput(GdkEvent* event) {
  // A modifier on its own is no action on the page.
  if (event->type == GDK_KEY_PRESS && event->key.is_modifier) return;
  last_ = Clock::now();
}

bool UserAction::within(Clock::duration period) const {
  return last_ && Clock::now() - *last_ <= period;
}

bool UserAction::take(Clock::duration period) {
  const bool acted = within(period);
  last_.reset();
  return acted;
}

}  // namespace kv::desktop::gtk
