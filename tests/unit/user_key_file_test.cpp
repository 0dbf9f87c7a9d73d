// The one reader and writer of the client's key files, against what a crash, a full disk or
// another local user can leave at a file's name or in its folder.
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "desktop/gtk/base/user_key_file.hpp"
#include "desktop/gtk/glib/user_file.hpp"

namespace kv::desktop::gtk {
namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "kv-key-file-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, ignored);
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

const std::string userText = "# mine\n[Settings]\nsignInHosts=idp.test\n";

// A file the client may not read: another user's when the test runs as root (who reads any
// mode), else one of mode 0000.
void plantUnreadable(const fs::path& path) {
  write(path, userText);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  } else {
    fs::permissions(path, fs::perms::none);
  }
}

struct Planted {
  const char* name;
  std::function<void(const fs::path& dir, const fs::path& file)> plant;
  KeyFileFound found;
  bool userKeys = false;  // holds userText's key and comment, which the reader gives back
};

// What can be at the name, and what the reader makes of it.
const Planted planted[] = {
    {"nothing", [](const fs::path&, const fs::path&) {}, KeyFileFound::absent},
    {"a key file", [](const fs::path&, const fs::path& f) { write(f, userText); },
     KeyFileFound::readable, true},
    {"an empty file", [](const fs::path&, const fs::path& f) { write(f, ""); },
     KeyFileFound::readable},
    {"text that is no key file",
     [](const fs::path&, const fs::path& f) {
       write(f, "[Settings]\nsignInHosts=idp.test\n[Broken\n");
     },
     KeyFileFound::broken},
    {"a truncated write's NUL bytes",
     [](const fs::path&, const fs::path& f) { write(f, std::string("[Settings]\na=\0\0", 15)); },
     KeyFileFound::broken},
    {"a file over the size limit",
     [](const fs::path&, const fs::path& f) {
       write(f, "[Settings]\npad=" + std::string(userFileLimit, 'x') + "\n");
     },
     KeyFileFound::broken},
    {"a file the client may not read",
     [](const fs::path&, const fs::path& f) { plantUnreadable(f); }, KeyFileFound::broken},
    {"a link to a key file",
     [](const fs::path& d, const fs::path& f) {
       write(d / "elsewhere.ini", userText);
       fs::create_symlink(d / "elsewhere.ini", f);
     },
     KeyFileFound::broken},
    {"a FIFO", [](const fs::path&, const fs::path& f) { ::mkfifo(f.c_str(), 0600); },
     KeyFileFound::broken},
};

TEST(UserKeyFile, ReadsOnlyAKeyFileOfOursAndTellsAbsentFromBroken) {
  for (const Planted& p : planted) {
    SCOPED_TRACE(p.name);
    TempDir dir;
    const fs::path file = dir.path() / "settings.ini";
    p.plant(dir.path(), file);
    const LoadedKeyFile loaded = loadUserKeyFile(file.string());
    EXPECT_EQ(loaded.found, p.found);
    ASSERT_TRUE(loaded.keys);
    // Only a readable file gives keys: nothing of a refused file leaks through.
    EXPECT_EQ(g_key_file_has_key(loaded.keys.get(), "Settings", "signInHosts", nullptr),
              p.userKeys);
  }
}

void setSwitch(GKeyFile* keys) { g_key_file_set_boolean(keys, "Notifications", "On", TRUE); }

TEST(UserKeyFile, AnEditKeepsAReadableFilesKeysAndHandlesABrokenOneAsItIsTold) {
  for (const IfBroken ifBroken : {IfBroken::keep, IfBroken::replace}) {
    for (const Planted& p : planted) {
      SCOPED_TRACE(std::string(p.name) +
                   (ifBroken == IfBroken::keep ? ", kept if broken" : ", replaced if broken"));
      TempDir dir;
      const fs::path file = dir.path() / "settings.ini";
      p.plant(dir.path(), file);
      std::error_code ignored;
      const bool wasLink = fs::is_symlink(file, ignored);
      const std::string before =
          p.found == KeyFileFound::broken && !wasLink && fs::is_regular_file(file, ignored)
              ? read(file)
              : "";

      const KeyFileSaved saved = editUserKeyFile(file.string(), ifBroken, setSwitch);

      if (p.found == KeyFileFound::broken && ifBroken == IfBroken::keep) {
        EXPECT_EQ(saved, KeyFileSaved::brokenKept);
        EXPECT_EQ(fs::is_symlink(file, ignored), wasLink);
        if (!before.empty()) {
          EXPECT_EQ(read(file), before) << "the user's file was changed";
        }
        continue;
      }
      ASSERT_EQ(saved, KeyFileSaved::saved);
      // A regular file of ours now, whatever was at the name; a link's target untouched.
      EXPECT_FALSE(fs::is_symlink(file, ignored));
      const LoadedKeyFile after = loadUserKeyFile(file.string());
      ASSERT_EQ(after.found, KeyFileFound::readable);
      EXPECT_TRUE(g_key_file_get_boolean(after.keys.get(), "Notifications", "On", nullptr));
      const std::string text = read(file);
      // The user's key and comment live on through an edit of a readable file, and nothing of
      // a refused one is carried over.
      const bool kept = text.find("signInHosts=idp.test") != std::string::npos &&
                        text.find("# mine") != std::string::npos;
      EXPECT_EQ(kept, p.userKeys) << text;
      if (wasLink) {
        EXPECT_EQ(read(dir.path() / "elsewhere.ini"), userText);
      }
    }
  }
}

TEST(UserKeyFile, ASaveMakesAMissingFolderPrivateAndSaysWhenItCannot) {
  TempDir dir;
  const fs::path folder = dir.path() / "state" / "app.id";
  const fs::path file = folder / "window.ini";
  const KeyFilePtr keys(g_key_file_new());
  setSwitch(keys.get());
  ASSERT_EQ(saveUserKeyFile(file.string(), keys.get()), KeyFileSaved::saved);
  struct stat info {};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);

  struct Case {
    const char* name;
    fs::path path;
    KeyFileSaved saved;
  };
  write(dir.path() / "a-file", "");
  fs::create_directories(dir.path() / "taken" / "window.ini" / "inside");
  const Case cases[] = {
      {"a folder inside a file", dir.path() / "a-file" / "app.id" / "window.ini",
       KeyFileSaved::noFolder},
      {"a folder no one may make", "/proc/kv-nowhere/window.ini", KeyFileSaved::noFolder},
      {"a folder at the file's name", dir.path() / "taken" / "window.ini",
       KeyFileSaved::notWritten},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(saveUserKeyFile(c.path.string(), keys.get()), c.saved) << c.name;
  }
  EXPECT_TRUE(fs::is_directory(dir.path() / "taken" / "window.ini" / "inside"));
}

TEST(UserKeyFile, ASaveReplacesTheFileWholeAndLeavesNoTemporaryFile) {
  TempDir dir;
  const fs::path file = dir.path() / "notifications.ini";
  write(file, userText);
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::others_read);
  // A second name for the old file: a write in place would change what it shows.
  fs::create_hard_link(file, dir.path() / "old.ini");

  ASSERT_EQ(editUserKeyFile(file.string(), IfBroken::keep, setSwitch), KeyFileSaved::saved);
  EXPECT_EQ(read(dir.path() / "old.ini"), userText) << "the file was written in place";
  EXPECT_NE(read(file).find("On=true"), std::string::npos);
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u) << "the new file is open to others";
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 2u) << "a temporary file was left behind";
}

}  // namespace
}  // namespace kv::desktop::gtk
