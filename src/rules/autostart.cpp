/*
 * Writes the desktop entry that starts the client at login, and reads an entry's text back to tell
 * whether it is still switched on. Writing passes the program path through two layers, the Exec
 * quoting and then the key file's own escapes, while reading is left to GLib's key file parser.
 * The functions share no state and touch no file: text comes in, and text or a yes or no goes out.
 */
#include "rules/autostart.hpp"

#include <glib.h>

#include <memory>

namespace kv::rules {
namespace {

constexpr char entryGroup[] = "Desktop Entry";

struct KeyFileFree {
  void operator()(GKeyFile* file) const noexcept { g_key_file_free(file); }
};
using KeyFile = std::unique_ptr<GKeyFile, KeyFileFree>;

// One argument of an Exec line, quoted as the desktop entry rules ask when it holds a
// reserved character; "%" is doubled so it is never read as a field code.
std::string execArgument(std::string_view arg) {
  constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
  std::string quoted;
  // An empty argument needs quotes too, or it would vanish from the command line.
  bool needsQuotes = arg.empty();
  for (char c : arg) {
    if (reserved.find(c) != std::string_view::npos) needsQuotes = true;
    // These four keep a special meaning inside double quotes, so each gets a backslash; all four
    // are in reserved as well, so the quotes are added too.
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
    if (c == '%') quoted += '%';
  }
  return needsQuotes ? '"' + quoted + '"' : quoted;
}

// The key file's own escapes for a string value, applied after the Exec quoting.
std::string escapeValue(std::string_view value) {
  std::string escaped;
  for (char c : value) {
    switch (c) {
      case '\\': escaped += "\\\\"; break;
      case '\n': escaped += "\\n"; break;
      case '\t': escaped += "\\t"; break;
      case '\r': escaped += "\\r"; break;
      default: escaped += c;
    }
  }
  // A key file reader drops blanks after the equals sign, so a leading space has to be written as
  // an escape.
  if (escaped.starts_with(' ')) escaped.replace(0, 1, "\\s");
  return escaped;
}

bool isUtf8(std::string_view text) {
  return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

}  // namespace

std::optional<std::string> autostartEntry(const AutostartApp& app) {
  for (std::string_view text : {app.name, app.comment, app.program, app.icon})
    if (!isUtf8(text) || text.find('\0') != std::string_view::npos) return std::nullopt;
  std::string entry = "[Desktop Entry]\n";
  entry += "Type=Application\n";
  entry += "Name=" + escapeValue(app.name) + "\n";
  entry += "Comment=" + escapeValue(app.comment) + "\n";
  // Quoting comes first because a reader undoes the layers in reverse: a "$" in the path becomes
  // "\$" and is stored as "\\$". The flag stays outside the quotes to remain an argument of its
  // own.
  entry += "Exec=" + escapeValue(execArgument(app.program) + " " + hiddenFlag) + "\n";
  entry += "Icon=" + escapeValue(app.icon) + "\n";
  entry += "Terminal=false\n";
  entry += "X-GNOME-Autostart-enabled=true\n";
  return entry;
}

bool autostartEnabled(std::string_view entryText) {
  KeyFile file(g_key_file_new());
  if (!g_key_file_load_from_data(file.get(), entryText.data(), entryText.size(), G_KEY_FILE_NONE,
                                 nullptr) ||
      !g_key_file_has_group(file.get(), entryGroup)) {
    return false;
  }
  const auto flag = [&](const char* key, bool otherwise) {
    GError* error = nullptr;
    const gboolean value = g_key_file_get_boolean(file.get(), entryGroup, key, &error);
    // A missing key and a value that is not a boolean both set error, so both give the default.
    if (error) {
      g_error_free(error);
      return otherwise;
    }
    return value != FALSE;
  };
  return !flag("Hidden", false) && flag("X-GNOME-Autostart-enabled", true);
}

}  // namespace kv::rules
