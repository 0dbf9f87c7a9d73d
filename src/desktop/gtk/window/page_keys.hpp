#pragma once
#include <gtk/gtk.h>

#include <functional>

#include "desktop/gtk/glib/glib_ptr.hpp"

namespace kv::desktop::gtk {

// Keys reach the focused widget first, the page above all: a menu shortcut or a mnemonic acts
// only when the page leaves the key alone (does not call preventDefault), so a composer's own
// undo, paste or search works. WebKit answers a key at once and hands back, through GTK
// again, one the page did not take; that second pass is where the menu gets it.
//
// Only the window's own keys go to the menu first whatever the page does: Ctrl+Q (quit),
// Ctrl+W (close the window), F10 (the menu bar), F11 (full screen, and out of it) and
// Alt+Left / Alt+Right (Back and Forward).
class PageKeysFirst final {
 public:
  // pageAnswers: false while the page does not answer; its keys then go to the window first,
  // since a stuck page would never hand them back (the bar's Wait and Reload among them).
  PageKeysFirst(GtkWindow* window, std::function<bool()> pageAnswers);
  PageKeysFirst(const PageKeysFirst&) = delete;
  PageKeysFirst& operator=(const PageKeysFirst&) = delete;
  PageKeysFirst(PageKeysFirst&&) = delete;
  PageKeysFirst& operator=(PageKeysFirst&&) = delete;
  ~PageKeysFirst() = default;

  // The keys above.
  static bool windowKeeps(guint keyval, GdkModifierType state);

 private:
  bool onKeyPress(GtkWindow* window, GdkEventKey* event);

  std::function<bool()> pageAnswers_;

  SignalConnection keyPress_;
};

}  // namespace kv::desktop::gtk
