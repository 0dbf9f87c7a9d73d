#define G_LOG_DOMAIN "kv-window-window-url"
#include "desktop/gtk/window/window_url.hpp"

#include <glib.h>

#include "desktop/gtk/glib/glib_ptr.hpp"
#include "rules/internal_scheme.hpp"
#include "rules/url.hpp"

namespace kv::desktop::gtk {

std::optional<std::string> resolveWindowUrl(const std::string& url) {
  if (g_uri_peek_scheme(url.c_str())) {
    // The client's own URL rules decide what "cannot be parsed" means (GUri lets a blank in
    // the host pass), so the shell and the client agree on every address.
    if (!kv::rules::parseUrl(url)) return std::nullopt;
    return url;
  }
  GErrorHolder error;
  GCharPtr resolved(g_uri_resolve_relative(kv::rules::internalOrigin, url.c_str(), G_URI_FLAGS_NONE,
                                           error.out()));
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

}  // namespace kv::desktop::gtk
