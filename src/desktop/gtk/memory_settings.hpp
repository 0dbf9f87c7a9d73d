#pragma once
// WebKit's memory knobs, set for one site kept open for days rather than for a browser that
// wanders the web. bench/soak measures what each one costs or saves (bench/README.md).
#include <webkit2/webkit2.h>

namespace kv::desktop::gtk {

struct MemorySettings {
  WebKitCacheModel cacheModel = WEBKIT_CACHE_MODEL_WEB_BROWSER;
  bool backForwardCache = true;
  // The memory a process aims to stay under, in MiB; 0 leaves WebKit's own limit.
  unsigned webProcessLimitMiB = 0;
  unsigned networkProcessLimitMiB = 0;
};

// What the client runs with.
MemorySettings clientMemorySettings();

// Network processes take their settings when they start: call before the first load.
void applyNetworkProcessSettings(const MemorySettings& settings);

// A web context for the client's views. The web-process limit can only be given to a
// context as it is made; the cache model applies to the context as a whole.
WebKitWebContext* newWebContext(const MemorySettings& settings);

// Per view: the back-forward page cache.
void applyViewSettings(WebKitSettings* view, const MemorySettings& settings);

}  // namespace kv::desktop::gtk
