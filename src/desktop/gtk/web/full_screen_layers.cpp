// Keeps two numbers as data on a WebKitSettings object and turns them into its hardware
// acceleration policy. setCompositing writes the wanted mode, while entered and left move the
// count of pages in full screen. Either write ends in applyLayers, which reads both back, so the
// two may change in any order.
#define G_LOG_DOMAIN "kv-web-full-screen-layers"
#include "desktop/gtk/web/full_screen_layers.hpp"

namespace kv::desktop::gtk {

namespace {

constexpr char kCompositingKey[] = "kv-compositing";
constexpr char kInFullScreenKey[] = "kv-pages-in-full-screen";

kv::rules::Compositing compositingOf(WebKitSettings* settings) {
  // Data never set reads as null, and so as the enum's value 0.
  return static_cast<kv::rules::Compositing>(
      GPOINTER_TO_INT(g_object_get_data(G_OBJECT(settings), kCompositingKey)));
}

unsigned pagesInFullScreen(WebKitSettings* settings) {
  return GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(settings), kInFullScreenKey));
}

void applyLayers(WebKitSettings* settings) {
  const unsigned inFullScreen = pagesInFullScreen(settings);
  switch (kv::rules::layersFor(compositingOf(settings), inFullScreen)) {
    case kv::rules::Layers::engineChoice:
      return;  // the engine's default stands
    case kv::rules::Layers::composited:
      webkit_settings_set_hardware_acceleration_policy(settings,
                                                       WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
      break;
    case kv::rules::Layers::oneLayer:
      webkit_settings_set_hardware_acceleration_policy(settings,
                                                       WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
      break;
  }
  g_debug("compositing %s, pages in full screen: %u",
          webkit_settings_get_hardware_acceleration_policy(settings) ==
                  WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER
              ? "off"
              : "on",
          inFullScreen);
}

void setPagesInFullScreen(WebKitSettings* settings, unsigned count) {
  // The number itself is stored in the pointer, so nothing is allocated or freed. It must be
  // stored before applyLayers, which reads it back from the settings.
  g_object_set_data(G_OBJECT(settings), kInFullScreenKey, GUINT_TO_POINTER(count));
  applyLayers(settings);
}

}  // namespace

void setCompositing(WebKitSettings* settings, kv::rules::Compositing compositing) {
  static_assert(static_cast<int>(kv::rules::Compositing::engineChoice) == 0,
                "settings never marked read as the engine's choice");
  g_object_set_data(G_OBJECT(settings), kCompositingKey,
                    GINT_TO_POINTER(static_cast<int>(compositing)));
  applyLayers(settings);
}

// The settings are taken once and held here, so the destructor can still lower the count without
// asking the view.
FullScreenLayers::FullScreenLayers(WebKitWebView* view)
    : settings_(retain(webkit_web_view_get_settings(view))) {}

FullScreenLayers::~FullScreenLayers() {
  left();  // a window closed in full screen never hears leave-fullscreen
}

void FullScreenLayers::entered() {
  // A repeated call must not count the page twice, as one left() takes back only one. With two
  // views sharing settings the count goes 0, 1, 2; when one leaves it is 1, and the other's page
  // still counts.
  if (inFullScreen_) return;
  inFullScreen_ = true;
  setPagesInFullScreen(settings_.get(), pagesInFullScreen(settings_.get()) + 1);
}

void FullScreenLayers::left() {
  if (!inFullScreen_) return;  // each view is counted once, so the count never goes below 0
  inFullScreen_ = false;
  setPagesInFullScreen(settings_.get(), pagesInFullScreen(settings_.get()) - 1);
}

}  // namespace kv::desktop::gtk
