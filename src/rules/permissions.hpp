#pragma once
#include "rules/frame.hpp"

namespace kv::rules {

// What a page may have of the device and the desktop.
enum class Permission {
  notifications,
  geolocation,
  cameraOrMicrophone,
  deviceList,
  pointerLock,
  clipboard,
  mediaKeys,
  websiteData,
  fullscreen,
  other,
};

// Whether a page may have what it asks for. Every request gets an answer; the default is no.
// pageOnSite: the asking document is of the site's own origin (kv::rules::Origin).
bool grantPermission(Permission kind, Frame frame, bool pageOnSite);

}  // namespace kv::rules
