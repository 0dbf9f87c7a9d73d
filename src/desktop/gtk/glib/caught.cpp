// Rethrows the exception being handled to learn its type, then logs it as one GLib warning.
#define G_LOG_DOMAIN "kv-glib-caught"
#include "desktop/gtk/glib/caught.hpp"

#include <exception>

namespace kv::desktop::gtk {

void logCaught(const char* domain, const char* doing) noexcept {
  try {
    // With no exception being handled, this would end the process through std::terminate.
    throw;
  } catch (const std::exception& error) {
    g_log(domain, G_LOG_LEVEL_WARNING, "%s failed: %s", doing, error.what());
  } catch (...) {
    g_log(domain, G_LOG_LEVEL_WARNING, "%s failed: an unknown exception", doing);
  }
}

}  // namespace kv::desktop::gtk
