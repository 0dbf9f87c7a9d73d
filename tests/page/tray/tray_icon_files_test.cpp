// The tray's image files on a real AppIndicator: panels read the image from a file, and a
// client that changes its icon all day must not fill the user's runtime folder with them.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "desktop/gtk/base/private_dir.hpp"
#include "desktop/gtk/base/shell_context.hpp"
#include "desktop/gtk/tray/shell_tray.hpp"

namespace {

using kv::desktop::gtk::PrivateDir;

// The colour is RGBA, as in 0xff0000ff for opaque red. The bytes are copied into the vector before
// GLib's buffer is freed, so the caller owns all it gets.
std::vector<unsigned char> squarePng(guint32 colour, int side) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, side, side);
  gdk_pixbuf_fill(pixbuf, colour);
  gchar* bytes = nullptr;
  gsize size = 0;
  gdk_pixbuf_save_to_buffer(pixbuf, &bytes, &size, "png", nullptr, nullptr);
  std::vector<unsigned char> png(bytes, bytes + size);
  g_free(bytes);
  g_object_unref(pixbuf);
  return png;
}

// Counts regular files at any depth and leaves folders out, so the test does not depend on how the
// tray arranges its files.
std::size_t filesIn(const std::string& folder) {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    count += entry.is_regular_file() ? 1 : 0;
  return count;
}

TEST(TrayIconFiles, EachNewImageTakesThePlaceOfTheOldOnesFiles) {
  std::optional<PrivateDir> folder = PrivateDir::create("kv-tray-test");
  ASSERT_TRUE(folder);
  struct : kv::desktop::gtk::ShellActions {
    void warn(const std::string&, const std::string&) override {}
    void showUnreadCount(unsigned) override {}
    void showOfflineSince(const std::optional<std::string>&) override {}
    void quit() override {}
    kv::desktop::Error openInBrowser(const std::string&) override { return {}; }
    [[noreturn]] void fail() noexcept override { std::abort(); }
  } app;
  kv::desktop::gtk::ShellContext shell(app);
  shell.name = "KestraVane";
  const std::vector<unsigned char> large = squarePng(0x00ff00ff, 64);
  kv::desktop::gtk::ShellTray tray(shell, "eu.kestravane.Test");
  const std::vector<unsigned char> red = squarePng(0xff0000ff, 22);
  const std::vector<unsigned char> blue = squarePng(0x0000ffff, 22);

  // One icon is set before the tray is built and one after, so both orders are exercised.
  tray.setIcon(red, large);
  tray.build(&*folder);  // on this thread, which made the context: the UI thread
  tray.setIcon(blue, large);
  // The baseline is taken after a change, not after the build: the test fixes no number of files,
  // only that further changes do not raise it.
  const std::size_t afterAChange = filesIn(folder->path());
  // Without this a tray that wrote no files at all would pass, as 0 equals 0.
  ASSERT_GT(afterAChange, 0u);
  // Blue is showing when the loop starts and red comes first, so each of the six calls brings an
  // image different from the one before.
  for (int change = 0; change < 6; ++change) tray.setIcon(change % 2 ? blue : red, large);
  EXPECT_EQ(filesIn(folder->path()), afterAChange);
  tray.remove();
}

}  // namespace
