// What a page may have: facts in, one answer out.
#include <gtest/gtest.h>

#include "rules/permissions.hpp"

namespace {

using namespace kv::rules;

TEST(Permissions, PermissionsAreDeniedButFullscreenForTheSitesMainFrame) {
  for (const Permission kind :
       {Permission::notifications, Permission::geolocation, Permission::cameraOrMicrophone,
        Permission::deviceList, Permission::pointerLock, Permission::clipboard,
        Permission::mediaKeys, Permission::websiteData, Permission::other}) {
    for (const Frame frame : {Frame::main, Frame::child}) {
      EXPECT_FALSE(grantPermission(kind, frame, true)) << static_cast<int>(kind);
      EXPECT_FALSE(grantPermission(kind, frame, false)) << static_cast<int>(kind);
    }
  }
  EXPECT_TRUE(grantPermission(Permission::fullscreen, Frame::main, true));
  EXPECT_FALSE(grantPermission(Permission::fullscreen, Frame::main, false));
  EXPECT_FALSE(grantPermission(Permission::fullscreen, Frame::child, true));
}

}  // namespace
