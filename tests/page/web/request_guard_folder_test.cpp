// Where the window looks for its web-process extension: only the client's own folder.
#include <gtest/gtest.h>

#include <string>

#include "desktop/gtk/web/request_guard_folder.hpp"
#include "web_extension_folder.hpp"

namespace {

using kv::desktop::gtk::requestGuardFolderFor;

TEST(RequestGuardFolder, IsTheBuildTreesOrBesideTheInstalledProgram) {
  const std::string tree = kv::build::buildTree;
  struct Case {
    std::string program;
    std::string expected;
  };
  const Case cases[] = {
      {tree + "/src/client/kestravane", kv::build::buildWebExtensionFolder},
      {tree + "/tests/page/adapter_tests", kv::build::buildWebExtensionFolder},
      {"/usr/bin/kestravane", "/usr/lib/kestravane"},
      {"/opt/kv/bin/kestravane", "/opt/kv/lib/kestravane"},
      // A folder whose name merely starts like the build tree's is not in it.
      {tree + "-copy/src/client/kestravane", tree + "-copy/src/lib/kestravane"},
  };
  for (const Case& c : cases) EXPECT_EQ(requestGuardFolderFor(c.program), c.expected) << c.program;
}

}  // namespace
