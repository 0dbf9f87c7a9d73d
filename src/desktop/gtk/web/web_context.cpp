#define G_LOG_DOMAIN "kv-web-web-context"
#include "desktop/gtk/web/web_context.hpp"

#include <webkit2/webkit2.h>

#include "desktop/gtk/base/private_dir.hpp"
#include "desktop/gtk/glib/glib_ptr.hpp"
#include "desktop/gtk/web/cookie_store.hpp"
#include "desktop/gtk/web/internal_scheme.hpp"
#include "desktop/gtk/web/memory_settings.hpp"
#include "desktop/gtk/web/request_guard_folder.hpp"
#include "desktop/gtk/web/web_sandbox.hpp"
#include "rules/internal_scheme.hpp"

namespace kv::desktop::gtk {

WebKitWebContext* clientWebContext(const std::string& appId, const Warn& warn) {
  static WebKitWebContext* context = nullptr;  // lives as long as the process
  if (context) return context;
  const std::string data = std::string(g_get_user_data_dir()) + "/" + appId;
  const std::string cache = std::string(g_get_user_cache_dir()) + "/" + appId;
  for (const std::string& folder : {data, cache}) {
    if (auto error = makePrivateFolder(folder); error && warn) warn("web data not private", *error);
  }
  GObjectPtr<WebKitWebsiteDataManager> manager(webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  keepCookiesOnDisk(manager.get(), warn);
  // Memory pressure settings are taken only while the context is made.
  const auto memory = clientMemorySettings();
  applyNetworkProcessSettings(memory);
  const auto pressure = webProcessPressure(memory);
  context = WEBKIT_WEB_CONTEXT(
      pressure
          ? g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager.get(),
                         "memory-pressure-settings", pressure.get(), nullptr)
          : g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager.get(), nullptr));
  applyContextSettings(context, memory);
  // Before the first web process starts: the sandbox lets the folder in (read only) only then.
  if (const auto guard = requestGuardFolder())
    webkit_web_context_set_web_extensions_directory(context, guard->c_str());
  if (const auto unavailable = sandboxUnavailable()) {
    if (warn) warn("web sandbox off", *unavailable);
  } else {
    webkit_web_context_set_sandbox_enabled(context, TRUE);
    // The sandbox reaches the Wayland socket by its name in XDG_RUNTIME_DIR; a compositor
    // named by an absolute path must be let in by that path.
    const char* wayland = g_getenv("WAYLAND_DISPLAY");
    if (wayland && g_path_is_absolute(wayland) && g_file_test(wayland, G_FILE_TEST_EXISTS))
      webkit_web_context_add_path_to_sandbox(context, wayland, FALSE);
  }
  registerInternalScheme(context);
  // Local: pages from the network may neither load it nor go there.
  webkit_security_manager_register_uri_scheme_as_local(
      webkit_web_context_get_security_manager(context), kv::rules::internalScheme);
  return context;
}

}  // namespace kv::desktop::gtk
