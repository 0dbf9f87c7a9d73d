// The single-instance lock against what another local user, or a stale run, can leave at its
// name. Each attempt runs on a thread of its own, so a lock that blocks fails the test instead
// of hanging it.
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

#include "desktop/gtk/base/instance_lock.hpp"

namespace {

namespace fs = std::filesystem;
using kv::desktop::gtk::InstanceLock;
using Outcome = InstanceLock::Outcome;

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "kv-lock-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The outcome and error of one lock taken and dropped at path, or "timed out".
struct Attempt {
  Outcome outcome = Outcome::failed;
  std::string error;
  bool timedOut = false;
};

Attempt attempt(const std::string& path) {
  auto result = std::async(std::launch::async, [path] {
    InstanceLock lock(path);
    return Attempt{lock.outcome(), lock.error()};
  });
  if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    result.get();  // cannot be abandoned; a hang here is the fault under test
    return {Outcome::failed, "", true};
  }
  return result.get();
}

TEST(LockFile, ThingsPlantedAtItsNameAreRunErrorsNeverASecondCopy) {
  const bool root = ::geteuid() == 0;
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> plant;
  };
  const Case cases[] = {
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0); }},
      {"a link to a file",
       [](const fs::path& p) {
         std::ofstream(p.string() + ".target") << "x";
         fs::create_symlink(p.string() + ".target", p);
       }},
      {"a dangling link", [](const fs::path& p) { fs::create_symlink(p.string() + ".gone", p); }},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
      {"another user's file",
       [root](const fs::path& p) {
         std::ofstream(p) << "";
         ::chmod(p.c_str(), 0666);
         if (root) {
           ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "another user's file" && !root) continue;  // needs chown
    TempDir dir;
    const fs::path lock = dir.path() / "app.lock";
    c.plant(lock);
    const Attempt result = attempt(lock.string());
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.outcome, Outcome::failed);
    EXPECT_NE(result.error.find(lock.string()), std::string::npos) << result.error;
    EXPECT_FALSE(fs::exists(dir.path() / "app.lock.target") &&
                 fs::file_size(dir.path() / "app.lock.target") != 1)
        << "the link's target was written";
  }
}

TEST(LockFile, ASecondLockIsAnotherCopyAndTheFileOutlivesItsHolder) {
  TempDir dir;
  const std::string path = (dir.path() / "app.lock").string();
  {
    InstanceLock first(path);
    ASSERT_EQ(first.outcome(), Outcome::held);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(attempt(path).outcome, Outcome::heldByAnotherCopy);
    first.release();
    EXPECT_TRUE(fs::exists(path)) << "unlinking would let two copies overlap at a restart";
    EXPECT_EQ(attempt(path).outcome, Outcome::held);
  }
  // A file left by a copy that died takes the lock as usual.
  EXPECT_EQ(attempt(path).outcome, Outcome::held);
}

TEST(LockFile, WithoutARuntimeFolderTheClientsOwnCacheFolderIsUsed) {
  TempDir tmp;
  const ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
  // Where another local user could plant the folder first: never used.
  const ScopedEnv tmpdir("TMPDIR", (tmp.path() / "shared").c_str());
  const ScopedEnv home("HOME", tmp.path().c_str());
  InstanceLock::Place place;
  {
    // Without XDG_CACHE_HOME, ~/.cache, made 0700 with the folder in it when missing.
    const ScopedEnv cache("XDG_CACHE_HOME", nullptr);
    place = InstanceLock::placeFor("app.id");
    EXPECT_EQ(place.path, (tmp.path() / ".cache/app.id/app.id.lock").string()) << place.error;
    EXPECT_EQ(fs::status(tmp.path() / ".cache").permissions(), fs::perms::owner_all);
  }
  const ScopedEnv cache("XDG_CACHE_HOME", (tmp.path() / "cache").c_str());
  const fs::path folder = tmp.path() / "cache" / "app.id";

  // Made 0700 when missing.
  place = InstanceLock::placeFor("app.id");
  EXPECT_EQ(place.path, (folder / "app.id.lock").string()) << place.error;
  EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);

  // Ours but opened up: tightened.
  fs::permissions(folder, fs::perms::all);
  place = InstanceLock::placeFor("app.id");
  EXPECT_EQ(place.path, (folder / "app.id.lock").string()) << place.error;
  EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);

  // A link, or a file, planted at the folder's name: refused, never followed.
  fs::remove(folder);
  fs::create_directory(tmp.path() / "elsewhere");
  fs::create_directory_symlink(tmp.path() / "elsewhere", folder);
  place = InstanceLock::placeFor("app.id");
  EXPECT_TRUE(place.path.empty());
  EXPECT_NE(place.error.find(folder.string()), std::string::npos) << place.error;
  EXPECT_EQ(InstanceLock::forApp("app.id").outcome(), Outcome::failed);
  EXPECT_TRUE(fs::is_empty(tmp.path() / "elsewhere"));

  if (::geteuid() == 0) {
    // Another user's folder: refused.
    fs::remove(folder);
    fs::create_directory(folder);
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    place = InstanceLock::placeFor("app.id");
    EXPECT_TRUE(place.path.empty());
    EXPECT_NE(place.error.find("another user"), std::string::npos) << place.error;
  }
  EXPECT_FALSE(fs::exists(tmp.path() / "shared"));
}

}  // namespace
