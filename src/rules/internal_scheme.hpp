#pragma once

namespace kv::rules {

// The scheme of the client's own page origin: the client serves it (an empty page, never the
// network), resolves relative window addresses against it, and only it may load it.
inline constexpr char internalScheme[] = "kv-shell";
inline constexpr char internalOrigin[] = "kv-shell://app/";

}  // namespace kv::rules
