/*
 * Checks that a window's saved state survives its key file and that bad values in the file fall
 * back to defaults. Text goes through keysOf into a GKeyFile, which readWindowState turns into a
 * WindowState; the second test starts from a state and sends it through writeWindowState and the
 * file's text first.
 */
#include "rules/window_state.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kv::rules {
namespace {

// GLib allocates the key file, so the smart pointer must release it with g_key_file_free and not
// with delete.
struct KeyFileFree {
  void operator()(GKeyFile* file) const noexcept { g_key_file_free(file); }
};
using Keys = std::unique_ptr<GKeyFile, KeyFileFree>;

// The keys of text as the client loads a file: text that is no key file gives no keys.
Keys keysOf(const std::string& text) {
  Keys keys(g_key_file_new());
  // A load that fails partway may already have stored some groups, so the object is swapped for an
  // empty one.
  if (!g_key_file_load_from_data(keys.get(), text.data(), text.size(), G_KEY_FILE_NONE, nullptr))
    keys.reset(g_key_file_new());
  return keys;
}

struct ReadCase {
  std::string name;
  std::string text;
  WindowState expected;
};

TEST(WindowStateFile, ReadsWhatItCanAndDefaultsTheRest) {
  const WindowState defaults;
  // Width and height count only as a pair, and so do x and y: "width=1000" alone gives no size.
  // Each bad value falls back separately, so a broken height still leaves zoom=1.5 in force.
  const ReadCase cases[] = {
      {"empty", "", defaults},
      {"not a key file", "\x89PNG\r\n\x1a\n\0\0garbage", defaults},
      {"another group", "[Other]\nwidth=800\nheight=600\n", defaults},
      {"all values",
       "[Window]\nwidth=1200\nheight=800\nx=-20\ny=40\nmaximized=true\nzoom=1.21\n",
       {Size{1200, 800}, Point{-20, 40}, true, 1.21}},
      {"unknown keys and comments are ignored",
       "# saved\n[Window]\nwidth=1000\nheight=700\ncolour=red\n",
       {Size{1000, 700}, std::nullopt, false, 1.0}},
      {"width without height", "[Window]\nwidth=1000\n", defaults},
      {"negative size", "[Window]\nwidth=-1000\nheight=700\n", defaults},
      {"zero size", "[Window]\nwidth=0\nheight=0\n", defaults},
      {"size beyond any display", "[Window]\nwidth=40000\nheight=700\n", defaults},
      {"size beyond int", "[Window]\nwidth=99999999999999999999\nheight=700\n", defaults},
      {"size with trailing text", "[Window]\nwidth=1000px\nheight=700\n", defaults},
      {"size as a float", "[Window]\nwidth=1e4\nheight=700\n", defaults},
      {"huge window is kept for the fit to reduce",
       "[Window]\nwidth=30000\nheight=20000\n",
       {Size{30000, 20000}, std::nullopt, false, 1.0}},
      {"x without y", "[Window]\nx=10\n", defaults},
      {"position far off", "[Window]\nx=100000\ny=0\n", defaults},
      {"maximised not a boolean", "[Window]\nmaximized=yes please\n", defaults},
      {"zoom not a number", "[Window]\nzoom=big\n", defaults},
      {"zoom not finite", "[Window]\nzoom=nan\n", defaults},
      {"zoom infinite", "[Window]\nzoom=inf\n", defaults},
      {"zoom too small", "[Window]\nzoom=0.01\n", defaults},
      {"zoom too large", "[Window]\nzoom=1000\n", defaults},
      {"zoom at the limits", "[Window]\nzoom=5\n", {std::nullopt, std::nullopt, false, 5.0}},
      {"a bad value spoils only itself",
       "[Window]\nwidth=900\nheight=x\nzoom=1.5\n",
       {std::nullopt, std::nullopt, false, 1.5}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readWindowState(keysOf(c.text).get()), c.expected) << c.name;
  }
}

TEST(WindowStateFile, ReadsBackWhatItWrites) {
  // The last zoom is a product whose double is not the one nearest to 1.331, so writing too few
  // digits would change it. The negative x must keep its sign.
  const WindowState states[] = {
      {},
      {Size{420, 560}, std::nullopt, false, 0.3},
      {Size{2560, 1440}, Point{-1920, 0}, true, 1.1 * 1.1 * 1.1},
  };
  for (const auto& state : states) {
    // Through the text of the file, as the next start reads it.
    const Keys keys(g_key_file_new());
    writeWindowState(keys.get(), state);
    gchar* text = g_key_file_to_data(keys.get(), nullptr, nullptr);
    // Has to stay an EXPECT: an ASSERT would return on failure and skip the g_free of the text,
    // which the failure message also uses.
    EXPECT_EQ(readWindowState(keysOf(text).get()), state) << text;
    g_free(text);
  }
}

}  // namespace
}  // namespace kv::rules
