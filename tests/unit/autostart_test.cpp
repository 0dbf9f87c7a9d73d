#include "rules/autostart.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace kv::rules {
namespace {

std::string entryFor(std::string_view program) {
  return autostartEntry({"KestraVane", "European markets messenger", program,
                         "eu.kestravane.Desktop"})
      .value();
}

// The Exec line as a launcher reads it: the key file's escapes first, then the quoting.
std::vector<std::string> launchedArgv(const std::string& entry) {
  std::unique_ptr<GKeyFile, decltype(&g_key_file_free)> file(g_key_file_new(), g_key_file_free);
  EXPECT_TRUE(g_key_file_load_from_data(file.get(), entry.data(), entry.size(), G_KEY_FILE_NONE,
                                        nullptr));
  gchar* exec = g_key_file_get_string(file.get(), "Desktop Entry", "Exec", nullptr);
  if (!exec) return {};
  gchar** argv = nullptr;
  std::vector<std::string> args;
  if (g_shell_parse_argv(exec, nullptr, &argv, nullptr)) {
    for (auto arg = argv; *arg; ++arg) args.emplace_back(*arg);
    g_strfreev(argv);
  }
  g_free(exec);
  return args;
}

TEST(AutostartEntry, StartsTheProgramHiddenWhateverItsPath) {
  const std::string programs[] = {
      "/usr/bin/kestravane",
      "/home/ann/My Apps/kestravane",
      "/opt/it's \"here\"/kv",
      "/tmp/$HOME/`id`/a\\b/kv",
      "/tmp/a;b|c&d>e<f*g?h#i(j)~k/kv",
      "/tmp/tab\there/kv",
      "/srv/Börse/kv",
  };
  for (const auto& program : programs) {
    const std::string entry = entryFor(program);
    EXPECT_EQ(launchedArgv(entry), (std::vector<std::string>{program, "-hidden"})) << entry;
  }
}

TEST(AutostartEntry, DoublesPercentSignsAndRefusesWhatAnEntryCannotHold) {
  EXPECT_NE(entryFor("/tmp/100%/kv").find("Exec=/tmp/100%%/kv -hidden\n"), std::string::npos);
  EXPECT_EQ(autostartEntry({"KestraVane", "c", "/tmp/\xff\xfe/kv", "i"}), std::nullopt);
  EXPECT_EQ(autostartEntry({"KestraVane", "c", std::string_view("/tmp/a\0b", 8), "i"}),
            std::nullopt);
}

TEST(AutostartEntry, PassesTheDesktopEntryValidator) {
  if (std::system("command -v desktop-file-validate >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "desktop-file-validate is not installed";
  const auto file = std::filesystem::temp_directory_path() /
                    ("kv-autostart-" + std::to_string(::getpid()) + ".desktop");
  for (const char* program : {"/usr/bin/kestravane", "/home/ann/My Apps/it's \"$x\"/kv"}) {
    std::ofstream(file) << entryFor(program);
    const std::string command = "desktop-file-validate '" + file.string() + "' 2>&1";
    std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), pclose);
    std::string output;
    char buffer[256];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get())) output += buffer;
    EXPECT_EQ(output, "") << program;
  }
  std::filesystem::remove(file);
}

TEST(AutostartEntry, IsReadBackAsOnUnlessSwitchedOff) {
  const std::string ours = entryFor("/usr/bin/kestravane");
  const std::pair<std::string, bool> cases[] = {
      {ours, true},
      {ours + "Hidden=true\n", false},
      {ours + "Hidden=false\n", true},
      {"[Desktop Entry]\nType=Application\nExec=kv\nX-GNOME-Autostart-enabled=false\n", false},
      {"[Desktop Entry]\nType=Application\nExec=kv\n", true},
      {"", false},
      {"not a desktop entry", false},
      {"[Other]\nExec=kv\n", false},
  };
  for (const auto& [text, enabled] : cases) EXPECT_EQ(autostartEnabled(text), enabled) << text;
}

}  // namespace
}  // namespace kv::rules
