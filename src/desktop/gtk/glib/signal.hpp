#pragma once
// GObject signals with typed handlers. A handler is a lambda whose parameters are the
// signal's own: the emitting object first, then the signal's arguments (without the user
// data pointer). Its types are checked when it is compiled (the emitter's pointer type, only
// values a C closure can pass) and, once, against the signal's own description when it is
// connected: a handler that takes the wrong number or kind of values is refused with a
// warning instead of reading garbage. Whatever the handler throws is caught and logged:
// nothing unwinds into GLib.
//
//   signals_.push_back(connect(view, "load-changed",
//                              [this](WebKitWebView*, WebKitLoadEvent event) { ... }));
#include <glib-object.h>

#include <array>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include "desktop/gtk/glib/glib_ptr.hpp"

namespace kv::desktop::gtk {

namespace signal_detail {

// What kind of value a C closure hands over in one slot.
enum class Kind { none, pointer, integer, floating };

template <typename T>
constexpr Kind kindOf() {
  if constexpr (std::is_void_v<T>)
    return Kind::none;
  else if constexpr (std::is_pointer_v<T>)
    return Kind::pointer;
  else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
    return Kind::integer;
  else if constexpr (std::is_floating_point_v<T>)
    return Kind::floating;
  else
    static_assert(sizeof(T) == 0, "a signal passes pointers, numbers and enums only");
}

template <typename F>
struct Signature : Signature<decltype(&F::operator())> {};
template <typename C, typename R, typename... A>
struct Signature<R (C::*)(A...) const> {
  using Result = R;
  using Args = std::tuple<A...>;
};
template <typename C, typename R, typename... A>
struct Signature<R (C::*)(A...)> : Signature<R (C::*)(A...) const> {};

// The signal as GLib describes it, for the logs; empty name when the handler does not fit.
struct Described {
  const char* type = nullptr;
  const char* name = nullptr;
};
Described describe(gpointer instance, const char* signal, Kind result, const Kind* params,
                   std::size_t count) noexcept;
void logThrown(const Described& where) noexcept;

template <typename Handler>
struct Slot {
  Handler handler;
  Described where;
  static void release(gpointer data, GClosure*) noexcept { delete static_cast<Slot*>(data); }
};

template <typename Handler, typename R, typename Args>
struct Trampoline;
template <typename Handler, typename R, typename... Args>
struct Trampoline<Handler, R, std::tuple<Args...>> {
  static R call(Args... args, gpointer data) noexcept {
    auto* slot = static_cast<Slot<Handler>*>(data);
    try {
      return slot->handler(args...);
    } catch (...) {
      logThrown(slot->where);
    }
    if constexpr (!std::is_void_v<R>) return R{};
  }
};

template <typename... Args>
constexpr std::array<Kind, sizeof...(Args)> kindsOf(std::tuple<Args...>*) {
  return {kindOf<Args>()...};
}

}  // namespace signal_detail

// Connects handler to instance's signal (a detailed name like "notify::title" is fine). The
// connection is undone when the result goes away, or kept for the instance's whole life with
// release(). An empty connection when the handler does not fit the signal.
template <typename Instance, typename Handler>
[[nodiscard]] SignalConnection connect(Instance* instance, const char* signal, Handler handler) {
  using namespace signal_detail;
  using Args = typename Signature<Handler>::Args;
  using Result = typename Signature<Handler>::Result;
  static_assert(std::tuple_size_v<Args> >= 1, "a handler takes the emitting object first");
  static_assert(std::is_convertible_v<Instance*, std::tuple_element_t<0, Args>>,
                "the handler's first parameter does not take this emitter");
  constexpr auto kinds = kindsOf(static_cast<Args*>(nullptr));
  const Described where =
      describe(instance, signal, kindOf<Result>(), kinds.data() + 1, kinds.size() - 1);
  if (!where.name) return {};
  auto* slot = new Slot<Handler>{std::move(handler), where};
  const gulong id = g_signal_connect_data(instance, signal,
                                          G_CALLBACK((&Trampoline<Handler, Result, Args>::call)),
                                          slot, &Slot<Handler>::release, GConnectFlags{});
  return SignalConnection(instance, id);
}

}  // namespace kv::desktop::gtk
