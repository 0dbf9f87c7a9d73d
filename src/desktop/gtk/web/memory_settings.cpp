#define G_LOG_DOMAIN "kv-web-memory-settings"
#include "desktop/gtk/web/memory_settings.hpp"

#include "desktop/gtk/base/process_setup.hpp"
#include "desktop/gtk/web/full_screen_layers.hpp"

namespace kv::desktop::gtk {

namespace {

PressureSettingsPtr pressureSettings(unsigned limitMiB) {
  if (limitMiB == 0) return {nullptr, webkit_memory_pressure_settings_free};
  PressureSettingsPtr pressure(webkit_memory_pressure_settings_new(),
                               webkit_memory_pressure_settings_free);
  webkit_memory_pressure_settings_set_memory_limit(pressure.get(), limitMiB);
  return pressure;
}

}  // namespace

// One page of one site, kept open all day and moved around in by links, not by Back:
// - The page cache keeps sections left behind alive, for a Back that never comes.
// - The document-viewer model keeps no pages and the smallest memory cache; the network
//   cache on disk still serves the site's files on the next section.
// - Under WebKit's default limit the web process never feels pressure, so it keeps caches,
//   JIT code and free heap it will not use again. With a 40 MiB limit the strict threshold
//   (half the limit) lies below what a page needs, so it gives them back at every check
//   (every 30 s); the soak shows no CPU cost. The kill threshold stays off.
// - Painted on the processor, composited layers cost about 50 MiB a window; a page there is
//   drawn as one layer but in full screen (chooseWebRenderer says why).
// The network process's limit was weighed too and made no difference (README).
MemorySettings clientMemorySettings() {
  const bool onProcessor = chosenWebRenderer() == WebRenderer::processor;
  return {.cacheModel = WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER,
          .backForwardCache = false,
          .compositing = onProcessor ? kv::rules::Compositing::inFullScreenOnly
                                     : kv::rules::Compositing::engineChoice,
          .webProcessLimitMiB = 40};
}

PressureSettingsPtr webProcessPressure(const MemorySettings& settings) {
  return pressureSettings(settings.webProcessLimitMiB);
}

void applyNetworkProcessSettings(const MemorySettings& settings) {
  if (auto pressure = pressureSettings(settings.networkProcessLimitMiB))
    webkit_website_data_manager_set_memory_pressure_settings(pressure.get());
}

void applyContextSettings(WebKitWebContext* context, const MemorySettings& settings) {
  webkit_web_context_set_cache_model(context, settings.cacheModel);
}

void applyViewSettings(WebKitSettings* view, const MemorySettings& settings) {
  webkit_settings_set_enable_page_cache(view, settings.backForwardCache);
  setCompositing(view, settings.compositing);
}

}  // namespace kv::desktop::gtk
