// Checks a handler's shape against the signal GLib has registered, before anything is connected,
// and logs what handlers throw. The template code in the header turns C++ types into kinds, and
// describe compares them with the kinds derived here from GTypes.
#define G_LOG_DOMAIN "kv-glib-signal"
#include "desktop/gtk/glib/signal.hpp"

#include "desktop/gtk/glib/caught.hpp"

namespace kv::desktop::gtk::signal_detail {

namespace {

Kind kindOfType(GType type) noexcept {
  // GLib may set the static-scope flag in a signal's types; it has to be masked off before the
  // fundamental type can be looked up.
  switch (G_TYPE_FUNDAMENTAL(type & ~G_SIGNAL_TYPE_STATIC_SCOPE)) {
    case G_TYPE_NONE:
      return Kind::none;
    case G_TYPE_CHAR:
    case G_TYPE_UCHAR:
    case G_TYPE_BOOLEAN:
    case G_TYPE_INT:
    case G_TYPE_UINT:
    case G_TYPE_LONG:
    case G_TYPE_ULONG:
    case G_TYPE_INT64:
    case G_TYPE_UINT64:
    case G_TYPE_ENUM:
    case G_TYPE_FLAGS:
      return Kind::integer;
    case G_TYPE_FLOAT:
    case G_TYPE_DOUBLE:
      return Kind::floating;
    default:  // objects, interfaces, boxed types, strings, variants, GParamSpecs, pointers
      return Kind::pointer;
  }
}

}  // namespace

Described describe(gpointer instance, const char* signal, Kind result, const Kind* params,
                   std::size_t count) noexcept {
  if (!G_IS_OBJECT(instance)) {
    g_warning("cannot connect %s: not an object", signal);
    return {};
  }
  const char* type = G_OBJECT_TYPE_NAME(instance);
  guint id = 0;
  GQuark detail = 0;
  if (!g_signal_parse_name(signal, G_OBJECT_TYPE(instance), &id, &detail, TRUE)) {
    g_warning("cannot connect %s::%s: no such signal", type, signal);
    return {};
  }
  GSignalQuery query{};
  g_signal_query(id, &query);
  bool fits = query.n_params == count && kindOfType(query.return_type) == result;
  // count leaves out the emitter. A "load-changed" handler taking a view and an event has count 1,
  // and its enum argument must match Kind::integer.
  for (guint i = 0; fits && i < count; ++i) fits = kindOfType(query.param_types[i]) == params[i];
  if (!fits) {
    g_warning("cannot connect %s::%s: the handler does not take what the signal passes", type,
              signal);
    return {};
  }
  // The name comes without its detail, so "notify::title" is logged as "notify".
  return {type, query.signal_name};
}

void logThrown(const Described& where) noexcept {
  const GCharPtr doing(g_strdup_printf("%s::%s handler", where.type, where.name));
  logCaught(G_LOG_DOMAIN, doing.get());
}

}  // namespace kv::desktop::gtk::signal_detail
