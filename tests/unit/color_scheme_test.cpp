/*
 * Checks how the desktop's colour preference is read and turned into a dark or light style. Two
 * readers map the portal's number and GNOME's word to one scheme type. The decision then weighs
 * those schemes against a theme set by the user and the toolkit's own setting. Its result says
 * whether to apply a style, which one, and why.
 */
#include "rules/color_scheme.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kv::rules {
namespace {

constexpr auto dark = ColorScheme::dark;
constexpr auto light = ColorScheme::light;
constexpr auto none = ColorScheme::noPreference;

TEST(ColorScheme, ReadsThePortalsNumbersAndGnomesWords) {
  // Numbers outside the known ones, up to the largest 32-bit value, count as no preference and not
  // as an error.
  const std::vector<std::pair<std::uint32_t, ColorScheme>> portal{
      {0, none}, {1, dark}, {2, light}, {3, none}, {0xffffffff, none}};
  for (const auto& [value, scheme] : portal)
    EXPECT_EQ(colorSchemeFromPortal(value), scheme) << value;
  // Words must match exactly: a capital letter or a missing prefix gives no preference.
  const std::vector<std::pair<std::string, ColorScheme>> gnome{
      {"prefer-dark", dark}, {"prefer-light", light}, {"default", none}, {"", none},
      {"Prefer-Dark", none}, {"dark", none}};
  for (const auto& [value, scheme] : gnome) EXPECT_EQ(colorSchemeFromGnome(value), scheme) << value;
}

TEST(ColorScheme, ThePortalSpeaksFirstGnomeWhereThereIsNoneAndGtkThemeWins) {
  using Scheme = std::optional<ColorScheme>;
  struct Case {
    std::string what;
    bool userTheme;
    // An empty optional means the source gave no answer, while none means it answered without a
    // preference. Only the first lets GNOME be asked.
    Scheme portal, gnome;
    bool toolkitDark;
    bool apply, dark;
  };
  // When the portal answers none, GNOME's dark is ignored and the toolkit's setting decides: true
  // gives dark, false gives light. A user theme stops any style from being applied, whatever the
  // portal says.
  const std::vector<Case> cases{
      {"portal dark", false, dark, std::nullopt, false, true, true},
      {"portal light over GTK's own dark", false, light, std::nullopt, true, true, false},
      {"portal over GNOME", false, light, dark, false, true, false},
      {"portal without preference: GTK's own", false, none, dark, true, true, true},
      {"portal without preference, GTK light", false, none, dark, false, true, false},
      {"no portal: GNOME dark", false, std::nullopt, dark, false, true, true},
      {"no portal: GNOME light", false, std::nullopt, light, true, true, false},
      {"no portal: GNOME default", false, std::nullopt, none, true, true, true},
      {"nothing: GTK's own", false, std::nullopt, std::nullopt, true, true, true},
      {"GTK_THEME over a dark portal", true, dark, dark, false, false, false},
      {"GTK_THEME over a light portal", true, light, std::nullopt, true, false, false},
  };
  for (const Case& c : cases) {
    const DarkStyle style = decideDarkStyle({.userTheme = c.userTheme,
                                             .portal = c.portal,
                                             .gnome = c.gnome,
                                             .toolkitPrefersDark = c.toolkitDark});
    EXPECT_EQ(style.apply, c.apply) << c.what;
    // When nothing is applied the dark flag has no meaning, so its value in the table is only a
    // filler.
    if (style.apply) {
      EXPECT_EQ(style.dark, c.dark) << c.what;
    }
    EXPECT_FALSE(style.reason.empty()) << c.what;
  }
}

}  // namespace
}  // namespace kv::rules
