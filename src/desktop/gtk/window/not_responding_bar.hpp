#pragma once
#include <gtk/gtk.h>

#include <functional>

namespace kv::desktop::gtk {

// The bar above the page while its web process does not answer: "The page is not
// responding", with Wait and Reload, as browsers have it. Plain GTK: it answers while the
// page cannot. Hidden until shown. UI thread only.
class NotRespondingBar final {
 public:
  struct Actions {
    std::function<void()> wait;
    std::function<void()> reload;
  };

  explicit NotRespondingBar(Actions actions);
  NotRespondingBar(const NotRespondingBar&) = delete;
  NotRespondingBar& operator=(const NotRespondingBar&) = delete;
  ~NotRespondingBar();

  // The bar; its parent holds it.
  GtkWidget* widget() const noexcept { return bar_; }
  void setShown(bool shown);

 private:
  Actions actions_;
  GtkWidget* bar_;
};

}  // namespace kv::desktop::gtk
