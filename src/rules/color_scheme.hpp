#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace kv::rules {

// The desktop's choice between light and dark applications.
enum class ColorScheme { noPreference, dark, light };

// The settings portal's org.freedesktop.appearance color-scheme: 0 no preference, 1 dark,
// 2 light; any other number is no preference.
ColorScheme colorSchemeFromPortal(std::uint32_t value);
// GNOME's org.gnome.desktop.interface color-scheme: "prefer-dark", "prefer-light", "default".
ColorScheme colorSchemeFromGnome(std::string_view value);

struct DarkStyleFacts {
  bool userTheme = false;             // GTK_THEME set: the user picked a theme
  std::optional<ColorScheme> portal;  // the settings portal's answer, when it gave one
  std::optional<ColorScheme> gnome;   // GNOME's setting, when it has one
  bool toolkitPrefersDark = false;    // GTK's prefer-dark as its own settings set it
};

struct DarkStyle {
  bool apply = false;  // false: GTK's prefer-dark is left alone
  bool dark = false;   // what GTK's prefer-dark becomes when applied
  std::string_view reason;
};

// The portal speaks for the desktop; GNOME's own setting only where no portal answers. With no
// preference, GTK's own setting stands; a user's GTK_THEME wins over everything.
DarkStyle decideDarkStyle(const DarkStyleFacts& facts);

}  // namespace kv::rules
