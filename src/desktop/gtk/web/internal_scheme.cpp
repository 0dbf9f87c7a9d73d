// Answers requests for the internal scheme from memory, with nothing fetched. Once registered,
// serveEmptyPage runs for each such request and finishes it before returning, either with an error
// or with a page.
#define G_LOG_DOMAIN "kv-web-internal-scheme"
#include "desktop/gtk/web/internal_scheme.hpp"

#include "desktop/gtk/glib/glib_ptr.hpp"
#include "desktop/gtk/web/request_guard_messages.hpp"
#include "rules/internal_scheme.hpp"

namespace kv::desktop::gtk {
namespace {

void serveEmptyPage(WebKitURISchemeRequest* request, gpointer) noexcept {
  if (g_strcmp0(webkit_uri_scheme_request_get_uri(request), guard::stoppedAddress) == 0) {
    // A request the request guard stopped: its load fails, and the page shown stays.
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "stopped");
    // The error stays this function's own, hence the free after the call.
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // A stream without data ends at once, matching the length 0 given below; the request holds its
  // own reference to it.
  GObjectPtr<GInputStream> empty(g_memory_input_stream_new());
  webkit_uri_scheme_request_finish(request, empty.get(), 0, "text/html");
}

}  // namespace

void registerInternalScheme(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, kv::rules::internalScheme, serveEmptyPage,
                                         nullptr, nullptr);
}

}  // namespace kv::desktop::gtk
