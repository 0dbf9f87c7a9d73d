// The names downloads are saved under.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "rules/download_name.hpp"

namespace {

using kv::rules::safeDownloadName;
using kv::rules::unusedDownloadName;

// Whatever a site suggests must come out as a single file name without folders, leading dots or
// control characters, and never empty.
TEST(DownloadName, HostileSuggestionsBecomeAPlainBaseName) {
  const std::string longStem(300, 'a');
  struct Case {
    std::string suggested;
    std::string saved;
  };
  // Both kinds of slash separate folders, and a name with nothing left becomes "download". Long
  // names are cut to 200 bytes with the last extension kept: ".gz" takes 3, leaving 197 for the
  // stem. The 27-byte extension is too long to keep, so the result is the first 200 bytes of the
  // stem.
  const Case cases[] = {
      {"report.pdf", "report.pdf"},
      {"Quartalsbericht Q3 – Zürich.pdf", "Quartalsbericht Q3 – Zürich.pdf"},
      {"../../.bashrc", "bashrc"},
      {"/etc/passwd", "passwd"},
      {"dir\\..\\evil.exe", "evil.exe"},
      {".hidden", "hidden"},
      {"...", "download"},
      {"", "download"},
      {"folder/", "download"},
      {" . name. ", "name"},
      {"a\nb\rc\td\x1b\x7f" "e\xC2\x85.txt", "abcde.txt"},
      {"bad\xFF\xFEname.txt", "badname.txt"},
      {"line\xE2\x80\xA8sep.txt", "linesep.txt"},
      {"launcher.desktop", "launcher.desktop"},
      {longStem + ".tar.gz", std::string(197, 'a') + ".gz"},
      {longStem, std::string(200, 'a')},
      {longStem + ".averyveryverylongextension", std::string(200, 'a')},
  };
  for (const Case& c : cases) {
    const std::string saved = safeDownloadName(c.suggested);
    EXPECT_EQ(saved, c.saved) << c.suggested;
    // Counts bytes, not characters.
    EXPECT_LE(saved.size(), 200u);
  }
  // Cut between characters, never inside one: the 196-byte stem limit falls inside "é".
  EXPECT_EQ(safeDownloadName(std::string(195, 'b') + "\xC3\xA9" + std::string(50, 'c') + ".pdf"),
            std::string(195, 'b') + ".pdf");
}

TEST(DownloadName, AnExistingFileIsNeverTheAnswer) {
  struct Case {
    std::string name;
    std::set<std::string> existing;
    std::string chosen;
  };
  // The number goes before the last extension and counts up from 1 to the first free name: with
  // (1) and (2) taken, (3) is chosen. A numbered file alone does not matter while the plain name
  // is free.
  const Case cases[] = {
      {"report.pdf", {}, "report.pdf"},
      {"report.pdf", {"report.pdf"}, "report (1).pdf"},
      {"report.pdf", {"report.pdf", "report (1).pdf", "report (2).pdf"}, "report (3).pdf"},
      {"report.pdf", {"report (1).pdf"}, "report.pdf"},
      {"README", {"README"}, "README (1)"},
      {"archive.tar.gz", {"archive.tar.gz"}, "archive.tar (1).gz"},
  };
  for (const Case& c : cases) {
    // The callback answers from the row's set, so no file on disk is touched.
    EXPECT_EQ(unusedDownloadName(c.name, [&](const std::string& n) { return c.existing.count(n) > 0; }),
              c.chosen)
        << c.name;
  }
}

}  // namespace
