#pragma once

namespace kv::desktop::gtk {

// Sets up WebKit's default context once: the internal scheme, cookies kept on disk.
void prepareWebContext();

}  // namespace kv::desktop::gtk
