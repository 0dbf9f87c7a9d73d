#include "desktop/gtk/web_context.hpp"

#include <webkit2/webkit2.h>

#include "desktop/gtk/cookie_store.hpp"
#include "desktop/gtk/internal_scheme.hpp"

namespace kv::desktop::gtk {

void prepareWebContext() {
  static bool prepared = false;  // a scheme may be registered once per context
  if (prepared) return;
  prepared = true;
  WebKitWebContext* context = webkit_web_context_get_default();
  registerInternalScheme(context);
  keepCookiesOnDisk(webkit_web_context_get_website_data_manager(context));
}

}  // namespace kv::desktop::gtk
