#pragma once
#include <glib-object.h>

#include <functional>
#include <utility>

namespace kv::desktop::gtk {

// Connects action to a signal without arguments of interest (a menu item's "activate").
// The action lives as long as the handler: GLib frees it when the handler goes.
inline gulong connectAction(gpointer instance, const char* signal, std::function<void()> action) {
  auto run = +[](GObject*, gpointer data) noexcept {
    try {
      (*static_cast<std::function<void()>*>(data))();
    } catch (...) {
      // An action must not unwind into GTK.
    }
  };
  auto release =
      +[](gpointer data, GClosure*) noexcept { delete static_cast<std::function<void()>*>(data); };
  return g_signal_connect_data(instance, signal, G_CALLBACK(run),
                               new std::function<void()>(std::move(action)), release,
                               GConnectFlags{});
}

}  // namespace kv::desktop::gtk
