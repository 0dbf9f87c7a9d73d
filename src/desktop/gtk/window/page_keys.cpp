#define G_LOG_DOMAIN "kv-window-page-keys"
#include "desktop/gtk/window/page_keys.hpp"

#include <array>

#include "desktop/gtk/glib/signal.hpp"

namespace kv::desktop::gtk {

namespace {

struct Key {
  guint keyval;
  GdkModifierType modifiers;
};

// Back and Forward are here too: WebKit scrolls on an arrow that its page leaves alone, with
// Alt held as well, and keeps the key, so after the page they would never reach the menu. F10
// opens the menu bar, which is how the menus are reached from the keyboard at all.
constexpr std::array<Key, 6> keptKeys{{
    {GDK_KEY_F10, GdkModifierType{}},
    {GDK_KEY_q, GDK_CONTROL_MASK},
    {GDK_KEY_w, GDK_CONTROL_MASK},
    {GDK_KEY_F11, GdkModifierType{}},
    {GDK_KEY_Left, GDK_MOD1_MASK},
    {GDK_KEY_Right, GDK_MOD1_MASK},
}};

}  // namespace

PageKeysFirst::PageKeysFirst(GtkWindow* window, std::function<bool()> pageAnswers)
    : pageAnswers_(std::move(pageAnswers)),
      keyPress_(connect(window, "key-press-event", [this](GtkWindow* window, GdkEvent* event) {
        return gboolean(onKeyPress(window, &event->key));
      })) {}

bool PageKeysFirst::windowKeeps(guint keyval, GdkModifierType state) {
  const auto modifiers =
      static_cast<GdkModifierType>(state & gtk_accelerator_get_default_mod_mask());
  const guint key = gdk_keyval_to_lower(keyval);
  for (const Key& kept : keptKeys) {
    if (kept.keyval == key && kept.modifiers == modifiers) return true;
  }
  return false;
}

bool PageKeysFirst::onKeyPress(GtkWindow* window, GdkEventKey* event) {
  if (windowKeeps(event->keyval, static_cast<GdkModifierType>(event->state))) {
    g_debug("key to the menu first: one the window keeps");
    return false;  // GTK's own order: the shortcut before the focused widget
  }
  if (!gtk_window_get_focus(window)) return false;
  if (pageAnswers_ && !pageAnswers_()) {
    g_debug("key to the menu first: the page is not answering");
    return false;
  }
  // The web view takes every key here and asks its page; one the page leaves comes back.
  if (gtk_window_propagate_key_event(window, event)) return true;
  if (gtk_window_activate_key(window, event)) {
    g_debug("key to the menu: the page left it");
    return true;
  }
  // Never the default handler: it would hand the key to the focused widget again, and the
  // view would ask its page again, without end.
  gtk_bindings_activate_event(G_OBJECT(window), event);
  return true;
}

}  // namespace kv::desktop::gtk
