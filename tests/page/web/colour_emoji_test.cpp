// Emoji in the site's chat draw in colour: WebKit finds a colour emoji font on the system.
#include <gtest/gtest.h>

#include <string>

#include "web_page.hpp"

namespace {

TEST(ColourEmoji, AnEmojiDrawnInBlackComesOutInColour) {
  WebPage page;
  ASSERT_TRUE(page.load("<canvas id=c width=80 height=80></canvas>", "http://site.test/"));
  // Drawn in black: a font without colour glyphs (or no emoji font) leaves only grey pixels.
  const WebPage::Result coloured = page.evaluate(R"JS(
    const canvas = document.getElementById("c").getContext("2d");
    canvas.font = "56px sans-serif";
    canvas.textBaseline = "top";
    canvas.fillStyle = "black";
    canvas.fillText("\u{1F600}\u{1F44D}", 4, 4);
    const data = canvas.getImageData(0, 0, 80, 80).data;
    let count = 0;
    for (let i = 0; i < data.length; i += 4) {
      const [r, g, b, a] = [data[i], data[i + 1], data[i + 2], data[i + 3]];
      if (a > 128 && Math.max(r, g, b) - Math.min(r, g, b) > 80) count++;
    }
    String(count);
  )JS");
  ASSERT_TRUE(coloured.ok) << coloured.error;
  EXPECT_GT(std::stoi(coloured.value), 200) << "coloured pixels in the emoji";
}

}  // namespace
