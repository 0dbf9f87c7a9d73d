#include "rules/permissions.hpp"

namespace kv::rules {

bool grantPermission(Permission kind, Frame frame, bool pageOnSite) {
  switch (kind) {
    // The site holds its notification grant from the start; asking again only confirms it.
    case Permission::notifications:
    case Permission::fullscreen:
      return frame == Frame::main && pageOnSite;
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
