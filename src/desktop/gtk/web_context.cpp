#include "desktop/gtk/web_context.hpp"

#include <webkit2/webkit2.h>

#include "desktop/gtk/internal_scheme.hpp"

namespace kv::desktop::gtk {

void prepareWebContext() {
  static bool prepared = false;  // a scheme may be registered once per context
  if (prepared) return;
  prepared = true;
  registerInternalScheme(webkit_web_context_get_default());
}

}  // namespace kv::desktop::gtk
