// The Do Not Disturb switch and its private file.
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "desktop/gtk/alerts/do_not_disturb.hpp"
#include "desktop/gtk/glib/glib_ptr.hpp"

namespace kv::desktop::gtk {
namespace {

// Follows the setting through a missing file, odd contents, a first save and a save that fails,
// making a new object where the file itself must give the answer.
TEST(DoNotDisturb, IsRememberedInItsOwnPrivateFile) {
  GCharPtr root(g_dir_make_tmp("kv-state-XXXXXX", nullptr));
  ASSERT_TRUE(root);
  const std::string folder = std::string(root.get()) + "/eu.kestravane.Desktop";
  const std::string path = folder + "/notifications.ini";
  const auto write = [&](const std::string& text) {
    g_mkdir_with_parents(folder.c_str(), 0700);
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // it is read.
    std::ofstream(path) << text;
  };

  EXPECT_FALSE(DoNotDisturb::atPath(path).on());  // no file yet

  struct Case {
    std::string text;
    bool on;
  };
  // Just a true value under the right group turns it on. The explicit length of 16 keeps the
  // leading NUL byte, at which a C string would end.
  const Case cases[] = {
      {"[Notifications]\nDoNotDisturb=true\n", true},
      {"[Notifications]\nDoNotDisturb=false\n", false},
      {"[Notifications]\nDoNotDisturb=maybe\n", false},
      {"[Other]\nDoNotDisturb=true\n", false},
      {"DoNotDisturb=true\n", false},
      {std::string("\0\xff[Notifications", 16), false},
      {"", false},
  };
  for (const auto& c : cases) {
    write(c.text);
    EXPECT_EQ(DoNotDisturb::atPath(path).on(), c.on) << c.text;
  }

  // With file and folder gone, set has to create both itself, which gives the modes checked below
  // a meaning.
  std::remove(path.c_str());
  g_rmdir(folder.c_str());
  {
    // The scope ends this object, so the next check cannot be answered from its memory.
    auto setting = DoNotDisturb::atPath(path);
    EXPECT_TRUE(setting.set(true));
    EXPECT_TRUE(setting.on());
  }
  EXPECT_TRUE(DoNotDisturb::atPath(path).on());
  struct stat info {};
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_TRUE(DoNotDisturb::atPath(path).set(false));
  EXPECT_FALSE(DoNotDisturb::atPath(path).on());

  // A folder it cannot write keeps the choice for this run and says so.
  auto unwritable = DoNotDisturb::atPath("/proc/kv-nowhere/notifications.ini");
  // /proc takes no new folders, even from root, so the failure does not depend on who runs the
  // test.
  EXPECT_FALSE(unwritable.set(true));
  EXPECT_TRUE(unwritable.on());

  // g_rmdir removes empty folders only, hence the order from the file outwards.
  std::remove(path.c_str());
  g_rmdir(folder.c_str());
  g_rmdir(root.get());
}

}  // namespace
}  // namespace kv::desktop::gtk

