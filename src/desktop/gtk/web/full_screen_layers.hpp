#pragma once
// Composited layers only while a page is in full screen, where the views ask for that
// (kv::rules::Compositing::inFullScreenOnly). Views made related to another share its
// WebKitSettings, so the compositing asked for and the count of pages in full screen live on
// the settings object, and every view sharing it switches together.
#include <webkit2/webkit2.h>

#include "desktop/gtk/glib/glib_ptr.hpp"
#include "rules/compositing.hpp"

namespace kv::desktop::gtk {

// Sets the compositing the views of settings ask for, and tells the engine at once.
void setCompositing(WebKitSettings* settings, kv::rules::Compositing compositing);

// One per view, for the view's lifetime: counts its page in while the page is in full screen.
class FullScreenLayers {
 public:
  explicit FullScreenLayers(WebKitWebView* view);
  ~FullScreenLayers();
  FullScreenLayers(const FullScreenLayers&) = delete;
  FullScreenLayers& operator=(const FullScreenLayers&) = delete;

  // The page was let into full screen, or left it.
  void entered();
  void left();

 private:
  GObjectPtr<WebKitSettings> settings_;
  bool inFullScreen_ = false;
};

}  // namespace kv::desktop::gtk
