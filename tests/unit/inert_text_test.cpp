// Release tags and page texts reach notification bodies and tray labels only as inert text.
#include <gtest/gtest.h>

#include <string>

#include "desktop/gtk/glib/inert_text.hpp"

namespace {

using kv::desktop::gtk::escapedForMarkup;
using kv::desktop::gtk::plainLabel;

// A body keeps its text by escaping markup characters, while a label loses <, >, & and
// underscores, which GTK menus can read as shortcut marks. Both drop control characters, but a
// body keeps its newline.
TEST(InertText, MarkupAndControlsNeverReachTheDesktopRaw) {
  struct Case {
    std::string in;
    std::string body;   // for a notification body
    std::string label;  // for a menu label
  };
  // Input is not checked for earlier escaping, so &amp; becomes &amp;amp; in a body. Of the colour
  // code only the escape byte goes, leaving [31m, and each invalid byte turns into one U+FFFD.
  const Case cases[] = {
      {"Version 0.37.0 is available.", "Version 0.37.0 is available.",
       "Version 0.37.0 is available."},
      {"v0.99.0-<b>x</b><img src=\"file:///etc/passwd\">",
       "v0.99.0-&lt;b&gt;x&lt;/b&gt;&lt;img src=&quot;file:///etc/passwd&quot;&gt;",
       "v0.99.0-bx/bimg src=\"file:///etc/passwd\""},
      {"a&amp;b 'q'", "a&amp;amp;b &apos;q&apos;", "aamp;b 'q'"},
      {"line\nbreak\r\ttab\x1b[31m\x7f", "line\nbreaktab[31m", "linebreaktab[31m"},
      {"\xC2\x85next\xE2\x80\xA8sep", "nextsep", "nextsep"},
      {"bad \xFF\xC0\xAF byte", "bad \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD byte",
       "bad \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD byte"},
      {"_Quit __x", "_Quit __x", "Quit x"},
      {"Zürich · 東京 🙂", "Zürich · 東京 🙂", "Zürich · 東京 🙂"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(escapedForMarkup(c.in), c.body) << c.in;
    EXPECT_EQ(plainLabel(c.in), c.label) << c.in;
  }
}

}  // namespace
