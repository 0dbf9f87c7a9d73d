#pragma once
#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <vector>

#include "desktop/gtk/base/client_settings.hpp"

namespace kv::desktop::gtk {

// The spelling dictionaries installed, by tag ("de_DE"), as enchant finds them: the library
// WebKit checks spelling with, so these are exactly the ones it can load.
std::vector<std::string> installedDictionaries();

// Spell checking in one web context: in the user's languages (the locale's, as GLib lists
// them, that have a dictionary, plus English), or in those the user chose in Edit > Spelling
// Languages, which the settings file keeps. UI thread only.
//
// Nothing loads before the first key pressed in the view: the dictionaries take about 8 MiB
// and 35 ms, which a window that is only read, or sits in the tray, never needs to pay.
class SpellChecking final {
 public:
  SpellChecking(WebKitWebContext* context, ClientSettings settings);
  SpellChecking(const SpellChecking&) = delete;
  SpellChecking& operator=(const SpellChecking&) = delete;

  // Turns checking on at the first key pressed in view; later keys leave it as it is.
  void startOnFirstKey(WebKitWebView* view);

  // What Edit > Spelling Languages offers, and which of them are on.
  std::vector<std::string> offered();
  const std::vector<std::string>& chosen();
  // The user's pick in the menu: on at once, and kept for the next start.
  void choose(const std::string& tag, bool on);

 private:
  void loadChoice();
  void apply();

  WebKitWebContext* context_;  // borrowed: the client's context outlives its windows
  ClientSettings settings_;
  std::optional<std::vector<std::string>> installed_;
  std::vector<std::string> chosen_;
  bool loaded_ = false;
};

}  // namespace kv::desktop::gtk
