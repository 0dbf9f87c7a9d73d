#define G_LOG_DOMAIN "kv-web-user-action"
#include "desktop/gtk/web/user_action.hpp"

namespace kv::desktop::gtk {

void UserAction::attach(GtkWidget* view) {
  signals_.push_back(connectSignal(view, "button-press-event", onInput, this));
  signals_.push_back(connectSignal(view, "key-press-event", onInput, this));
}

gboolean UserAction::onInput(GtkWidget*, GdkEvent* event, gpointer self) noexcept {
  // A modifier on its own is no action on the page.
  if (event->type == GDK_KEY_PRESS && event->key.is_modifier) return FALSE;
  static_cast<UserAction*>(self)->last_ = Clock::now();
  return FALSE;  // the view takes the event as ever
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
