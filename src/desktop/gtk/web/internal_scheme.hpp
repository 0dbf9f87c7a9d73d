#pragma once
#include <webkit2/webkit2.h>

namespace kv::desktop::gtk {

// Serves the internal scheme (kv::rules::internalScheme) in context: every address answers with an
// empty page.
void registerInternalScheme(WebKitWebContext* context);

}  // namespace kv::desktop::gtk
