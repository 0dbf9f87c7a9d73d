// The one reader of the client's state and settings files, against what a crash, a full disk
// or another local user can leave at a file's name. Each read runs on a thread of its own, so
// a read that blocks fails the test instead of hanging it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <string>

#include "desktop/gtk/glib/user_file.hpp"

namespace {

namespace fs = std::filesystem;
using kv::desktop::gtk::readUserFile;
using kv::desktop::gtk::userFileLimit;

void write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(ReadUserFile, ReadsOnlyARegularTextFileOfTheUserWithinTheLimit) {
  std::string pattern = (fs::temp_directory_path() / "kv-user-file-XXXXXX").string();
  const fs::path dir = ::mkdtemp(pattern.data());
  const std::string good = "[Window]\nwidth=1200\n# Grüße\n";
  write(dir / "good.ini", good);

  struct Case {
    const char* name;
    std::function<void(const fs::path&)> plant;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"a key file", [&](const fs::path& p) { write(p, good); }, good},
      {"an empty file", [](const fs::path& p) { write(p, ""); }, ""},
      {"a file of exactly the limit",
       [](const fs::path& p) { write(p, std::string(userFileLimit, 'x')); },
       std::string(userFileLimit, 'x')},
      {"missing", [](const fs::path&) {}, std::nullopt},
      {"a FIFO with no writer", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); }, std::nullopt},
      {"a link to a good file", [&](const fs::path& p) { fs::create_symlink(dir / "good.ini", p); },
       std::nullopt},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, std::nullopt},
      {"one byte over the limit",
       [](const fs::path& p) { write(p, std::string(userFileLimit + 1, 'x')); }, std::nullopt},
      {"a truncated write's NUL bytes",
       [](const fs::path& p) { write(p, std::string("[Window]\nwidth=12\0\0\0", 20)); },
       std::nullopt},
      {"random bytes", [](const fs::path& p) { write(p, "\x89PNG\r\n\x1a\n\xff\xfe junk"); },
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = dir / "state.ini";
    fs::remove_all(path);
    c.plant(path);
    auto read = std::async(std::launch::async, [path] { return readUserFile(path.string()); });
    if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << "the read blocked";
      std::ofstream(path) << "";  // a writer lets the blocked open go on
    }
    EXPECT_EQ(read.get(), c.expected);
  }

  if (::geteuid() == 0) {
    // Another user's file: not ours to trust.
    const fs::path path = dir / "theirs.ini";
    write(path, good);
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    EXPECT_EQ(readUserFile(path.string()), std::nullopt);
  }
  fs::remove_all(dir);
}

}  // namespace
