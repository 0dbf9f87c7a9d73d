/*
 * Hands the values of MemorySettings to WebKit at three levels: network process, web context and
 * single view. A limit of 0 means the matching pressure settings are not created at all.
 */
#include "desktop/gtk/memory_settings.hpp"

#include <memory>

namespace kv::desktop::gtk {

namespace {

using PressurePtr = std::unique_ptr<WebKitMemoryPressureSettings,
                                    decltype(&webkit_memory_pressure_settings_free)>;

// limitMiB must be above 0; both callers test that first. The returned pointer frees the settings
// when it leaves the caller's scope.
PressurePtr pressureSettings(unsigned limitMiB) {
  PressurePtr pressure(webkit_memory_pressure_settings_new(),
                       webkit_memory_pressure_settings_free);
  webkit_memory_pressure_settings_set_memory_limit(pressure.get(), limitMiB);
  return pressure;
}

}  // namespace

// Empty braces give the struct's own defaults, so neither process gets a limit.
MemorySettings clientMemorySettings() { return {}; }

void applyNetworkProcessSettings(const MemorySettings& settings) {
  if (settings.networkProcessLimitMiB == 0) return;
  auto pressure = pressureSettings(settings.networkProcessLimitMiB);
  webkit_website_data_manager_set_memory_pressure_settings(pressure.get());
}

WebKitWebContext* newWebContext(const MemorySettings& settings) {
  WebKitWebContext* context = nullptr;
  if (settings.webProcessLimitMiB > 0) {
    auto pressure = pressureSettings(settings.webProcessLimitMiB);
    context = WEBKIT_WEB_CONTEXT(
        g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", pressure.get(), nullptr));
  } else {
    context = webkit_web_context_new();
  }
  // Set after either branch, so the cache model applies with or without a limit. The caller owns
  // the returned context.
  webkit_web_context_set_cache_model(context, settings.cacheModel);
  return context;
}

void applyViewSettings(WebKitSettings* view, const MemorySettings& settings) {
  webkit_settings_set_enable_page_cache(view, settings.backForwardCache);
}

}  // namespace kv::desktop::gtk
