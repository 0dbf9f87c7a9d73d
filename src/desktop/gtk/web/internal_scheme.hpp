#pragma once
#include <webkit2/webkit2.h>

namespace kv::desktop::gtk {

// Serves the internal scheme (kv::rules::internalScheme) in context: every address answers with an
// empty page, except the request guard's stopped address, which fails.
void registerInternalScheme(WebKitWebContext* context);

}  // namespace kv::desktop::gtk
