#include "rules/permissions.hpp"

namespace kv::rules {

bool grantPermission(Permission kind, Frame frame, bool pageOnSite) {
  switch (kind) {
    case Permission::fullscreen:
      return frame == Frame::main && pageOnSite;
    // The site holds its notification grant from the start, so whoever asks is another origin.
    case Permission::notifications:
    case Permission::geolocation:
    case Permission::cameraOrMicrophone:
    case Permission::deviceList:
    case Permission::pointerLock:
    case Permission::clipboard:
    case Permission::mediaKeys:
    case Permission::websiteData:
    case Permission::other:
      return false;
  }
  return false;
}

}  // namespace kv::rules
