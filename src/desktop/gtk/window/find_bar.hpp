#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "desktop/gtk/glib/glib_ptr.hpp"

namespace kv::desktop::gtk {

// The search bar above the page (Edit > Find…): searches as the user types, ignoring
// letter case and wrapping at the end; Enter or Ctrl+G goes to the next match,
// Shift+Enter or Ctrl+Shift+G to the previous one; it shows how many matches there are
// or "no match"; Escape closes it and clears the highlight. UI thread only.
class FindBar final {
 public:
  explicit FindBar(WebKitWebView* view);
  FindBar(const FindBar&) = delete;
  FindBar& operator=(const FindBar&) = delete;
  ~FindBar();

  // The bar, hidden until open(); its parent holds it.
  GtkWidget* widget() const noexcept { return bar_; }
  void open();
  void close();
  void next();
  void previous();
  bool isOpen() const;

  // What the bar shows: the text searched for and its outcome ("3 matches", "no match").
  std::string text() const;
  void setText(const std::string& text);
  std::string status() const;

 private:
  bool onKeyPress(const GdkEventKey* event);
  void showCount(guint count);
  void search();

  WebKitFindController* finder_;
  GtkWidget* bar_;
  GtkWidget* entry_;
  GtkWidget* status_;
  std::vector<SignalConnection> signals_;
};

}  // namespace kv::desktop::gtk
