/*
 * Turns the portal's number and GNOME's string into one ColorScheme, then decides whether GTK's
 * prefer-dark is overridden and why. The checks run from the strongest source to the weakest, and
 * the first that settles the matter returns. Values not recognised count as no preference.
 */
#include "rules/color_scheme.hpp"

namespace kv::rules {

ColorScheme colorSchemeFromPortal(std::uint32_t value) {
  switch (value) {
    case 1:
      return ColorScheme::dark;
    case 2:
      return ColorScheme::light;
    default:
      return ColorScheme::noPreference;
  }
}

ColorScheme colorSchemeFromGnome(std::string_view value) {
  if (value == "prefer-dark") return ColorScheme::dark;
  if (value == "prefer-light") return ColorScheme::light;
  return ColorScheme::noPreference;
}

DarkStyle decideDarkStyle(const DarkStyleFacts& facts) {
  if (facts.userTheme) return {false, false, "the user's GTK_THEME decides"};
  const bool fromPortal = facts.portal.has_value();
  // A portal answer of noPreference still counts as an answer: GNOME's setting is not consulted
  // then.
  const std::optional<ColorScheme> scheme = fromPortal ? facts.portal : facts.gnome;
  if (!scheme || *scheme == ColorScheme::noPreference) {
    return {true, facts.toolkitPrefersDark,
            scheme ? "no preference: GTK's own setting" : "no desktop setting: GTK's own setting"};
  }
  const bool dark = *scheme == ColorScheme::dark;
  if (fromPortal)
    return {true, dark, dark ? "the portal asks for dark" : "the portal asks for light"};
  return {true, dark, dark ? "GNOME asks for dark" : "GNOME asks for light"};
}

}  // namespace kv::rules
