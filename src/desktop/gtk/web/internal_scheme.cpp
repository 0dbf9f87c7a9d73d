#define G_LOG_DOMAIN "kv-web-internal-scheme"
#include "desktop/gtk/web/internal_scheme.hpp"

#include "desktop/gtk/glib/glib_ptr.hpp"
#include "rules/internal_scheme.hpp"

namespace kv::desktop::gtk {
namespace {

void serveEmptyPage(WebKitURISchemeRequest* request, gpointer) noexcept {
  GObjectPtr<GInputStream> empty(g_memory_input_stream_new());
  webkit_uri_scheme_request_finish(request, empty.get(), 0, "text/html");
}

}  // namespace

void registerInternalScheme(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, kv::rules::internalScheme, serveEmptyPage,
                                         nullptr, nullptr);
}

}  // namespace kv::desktop::gtk
