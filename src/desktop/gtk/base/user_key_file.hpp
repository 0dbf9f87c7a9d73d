#pragma once
#include <glib.h>

#include <functional>
#include <string>

#include "desktop/gtk/glib/glib_ptr.hpp"

namespace kv::desktop::gtk {

// The one reader and writer of the client's key files (settings.ini, notifications.ini,
// window.ini). Each is read with readUserFile, so nothing planted at the name holds the client
// up or steers it, and written whole to a temporary name renamed into place, mode 0600, in a
// folder made 0700 when missing: a crash midway leaves the last good file.

// What was at the name.
enum class KeyFileFound {
  absent,    // nothing: a first run
  readable,  // a key file of ours
  broken,    // something readUserFile refuses (a link, a FIFO, another user's file, too large,
             // not text) or text that is not a key file
};

struct LoadedKeyFile {
  KeyFilePtr keys;  // never null; empty unless found is readable
  KeyFileFound found;
};

// The keys at path, comments kept so that a write gives them back.
LoadedKeyFile loadUserKeyFile(const std::string& path);

// What a save does with a broken file at the name: keep it (a file that may hold the user's
// own choices, which a file with only the edited key would lose) or replace it (state the
// client owns and can write again from what it knows).
enum class IfBroken { keep, replace };

enum class KeyFileSaved {
  saved,
  brokenKept,  // the file is there but cannot be read, and was left as it is
  noFolder,    // its folder is missing and cannot be made
  notWritten,  // the write or the rename failed; the old file stands
};

// keys as the whole file at path.
KeyFileSaved saveUserKeyFile(const std::string& path, GKeyFile* keys);

// Loads path, lets edit change its keys and saves it; every key edit leaves alone stays as it
// was. A broken file is handled as ifBroken says, edit then starting from no keys.
KeyFileSaved editUserKeyFile(const std::string& path, IfBroken ifBroken,
                             const std::function<void(GKeyFile*)>& edit);

}  // namespace kv::desktop::gtk
