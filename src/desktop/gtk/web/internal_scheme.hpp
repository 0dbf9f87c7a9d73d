#pragma once
#include <webkit2/webkit2.h>

namespace kv::desktop::gtk {

// The scheme of the shell's internal page origin: an empty page, never the network.
inline constexpr char internalScheme[] = "kv-shell";
inline constexpr char internalOrigin[] = "kv-shell://app/";

// Serves the internal scheme in context: every address answers with an empty page.
void registerInternalScheme(WebKitWebContext* context);

}  // namespace kv::desktop::gtk
