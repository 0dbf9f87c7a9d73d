#pragma once
// WebKit's memory knobs, set for one site kept open for days rather than for a browser that
// wanders the web. bench/soak weighs each against WebKit's defaults; bench/README.md has the
// figures behind the values the client uses.
#include <webkit2/webkit2.h>

#include <memory>

#include "rules/compositing.hpp"

namespace kv::desktop::gtk {

struct MemorySettings {
  WebKitCacheModel cacheModel = WEBKIT_CACHE_MODEL_WEB_BROWSER;
  bool backForwardCache = true;
  // Composited layers, or the page painted as one layer (see kv::rules::layersFor).
  kv::rules::Compositing compositing = kv::rules::Compositing::engineChoice;
  // The memory a process aims to stay under, in MiB; 0 leaves WebKit's own limit (the
  // machine's memory, at most 3 GiB).
  unsigned webProcessLimitMiB = 0;
  unsigned networkProcessLimitMiB = 0;
};

// What the client runs with, for the renderer chooseWebRenderer picked.
MemorySettings clientMemorySettings();

using PressureSettingsPtr =
    std::unique_ptr<WebKitMemoryPressureSettings, decltype(&webkit_memory_pressure_settings_free)>;

// For the "memory-pressure-settings" of a new web context, which takes them only as it is
// made; null when WebKit's own apply.
PressureSettingsPtr webProcessPressure(const MemorySettings& settings);

// Network processes take their settings when they start: call before the first load.
void applyNetworkProcessSettings(const MemorySettings& settings);

// The cache model, for every view of the context.
void applyContextSettings(WebKitWebContext* context, const MemorySettings& settings);

// Per view: the back-forward page cache and compositing. Views made related to this one share
// the settings, and with them the compositing (see full_screen_layers.hpp).
void applyViewSettings(WebKitSettings* view, const MemorySettings& settings);

}  // namespace kv::desktop::gtk
