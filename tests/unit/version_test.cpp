/*
 * Fixes how a version tag is read, compared and shown. parseVersion gives three numbers or
 * nothing, while isNewerVersion and shownVersion take raw tags and are held to the same reading: a
 * tag that does not parse is not newer than another and shows as empty text. Each test walks a
 * table of its own.
 */
#include "rules/version.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kv::rules {
namespace {

// The largest number a component may hold. One more has to be refused, not wrapped:
// 18446744073709551616 is 2 to the 64th and would wrap to 0.
constexpr std::int64_t kMax = INT64_MAX;

struct SemverCase {
  std::string input;
  std::optional<VersionTriple> expected;
};

TEST(Semver, ReadsOnlyTheNumericTriple) {
  // The limit is on the value, not the digit count, so leading zeros before the largest number are
  // fine. One lower-case "v" may precede the digits, and only '-', '+' or a plain blank may start
  // a suffix.
  const SemverCase cases[] = {
      {"", std::nullopt},
      {"v", std::nullopt},
      {"1.2", std::nullopt},
      {"1.2.3.4", std::nullopt},
      {"1.2.3.", std::nullopt},
      {".1.2", std::nullopt},
      {"1..3", std::nullopt},
      {"01.2.3", VersionTriple{1, 2, 3}},
      {"0.0.0", VersionTriple{0, 0, 0}},
      {"1.2.3-rc1", VersionTriple{1, 2, 3}},
      {"1.2.3+build.7", VersionTriple{1, 2, 3}},
      {"1.2.3 beta", VersionTriple{1, 2, 3}},
      {" v1.2.3 ", VersionTriple{1, 2, 3}},
      {"V1.2.3", std::nullopt},
      {"vv1.2.3", std::nullopt},
      {"v 1.2.3", std::nullopt},
      {"-1.2.3", std::nullopt},
      {"+1.2.3", std::nullopt},
      {"1.2.x", std::nullopt},
      {"1.2.3\tbeta", std::nullopt},
      {"1.2.3\u00A0beta", std::nullopt},
      {"1.2.+3", std::nullopt},
      {"1.2.3-1.2", VersionTriple{1, 2, 3}},
      {"1.2.9223372036854775807", VersionTriple{1, 2, kMax}},
      {"9223372036854775807.0.0009223372036854775807", VersionTriple{kMax, 0, kMax}},
      {"1.2.9223372036854775808", std::nullopt},
      {"1.2.18446744073709551616", std::nullopt},
      {"1.2.3x", std::nullopt},
      {"\xEF\xBC\x91.2.3", std::nullopt},  // a full-width digit one is not a digit
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseVersion(c.input), c.expected) << "input: [" << c.input << "]";
  }
}

TEST(Semver, TrimsEveryUnicodeWhiteSpaceCharacterAtBothEnds) {
  const std::string blanks[] = {"\t",     "\n",     "\v",     "\f",     "\r",     " ",
                                "\u0085", "\u00A0", "\u1680", "\u2000", "\u2005", "\u200A",
                                "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"};
  for (const auto& blank : blanks) {
    // Two blanks in front show that trimming repeats. Many of them take several bytes in UTF-8, so
    // a whole sequence has to go at a time.
    EXPECT_EQ(parseVersion(blank + blank + "v1.2.3" + blank), (VersionTriple{1, 2, 3}))
        << "blank: [" << blank << "]";
  }
  // Look-alikes that are not White_Space stay and spoil the text.
  const std::string notBlanks[] = {"\u200B", "\uFEFF", "\u180E",  "\u00AD",
                                   "\xC2",   "\x85",   "\xE2\x80"};
  // The last three entries are fragments of real blanks: U+0085 is C2 85 and U+2028 starts with E2
  // 80. Trimming byte by byte would wrongly accept them.
  for (const auto& other : notBlanks) {
    EXPECT_EQ(parseVersion(other + "1.2.3"), std::nullopt) << "leading: [" << other << "]";
    EXPECT_EQ(parseVersion("1.2.3" + other), std::nullopt) << "trailing: [" << other << "]";
  }
}

TEST(IsNewerVersion, ComparesTriplesAsNumbers) {
  struct Case {
    std::string a;
    std::string b;
    bool expected;
  };
  // Numbers decide, so 0.36.10 beats 0.36.9 although it sorts lower as text. Suffixes do not
  // count, which leaves 0.36.1-rc2 and 0.36.1 equal in both directions.
  const Case cases[] = {
      {"0.37.0", "0.36.1", true},
      {"v0.36.2", "0.36.1", true},
      {"0.36.10", "0.36.9", true},
      {"1.0.0", "0.99.99", true},
      {"0.36.1", "0.36.1", false},
      {"0.36.1-rc2", "0.36.1", false},
      {"0.36.1", "0.36.1-rc2", false},
      {"0.36.0", "0.36.1", false},
      {"0.35.9", "0.36.0", false},
      {"0.99.99", "1.0.0", false},
      {"1.0.0", "1.0", false},
      {"not-a-version", "0.36.1", false},
      {"0.36.1", "", false},
      {"9223372036854775807.0.0", "9223372036854775806.9.9", true},
      {"1.2.9223372036854775808", "0.0.0", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isNewerVersion(c.a, c.b), c.expected) << c.a << " vs " << c.b;
  }
}

TEST(ShownVersion, ShowsTheParsedVersionAndNeverTheRestOfATag) {
  const std::string longSuffix = "0.37.0-rc." + std::string(40, '1');
  // Three 19-digit numbers and two dots make 59 characters. Here the numbers themselves are cut,
  // with the ellipsis taking the last place within the limit, whereas a suffix that is too long is
  // dropped whole.
  const std::string huge = "9223372036854775807.9223372036854775807.9223372036854775807";
  // A suffix is shown whole or not at all: "-rc1 call us" loses even its valid start.
  const std::pair<std::string, std::string> cases[] = {
      {"0.37.0", "0.37.0"},
      {"v0.37.0", "0.37.0"},
      {" 0.37.0 ", "0.37.0"},
      {"0.37.0-rc1", "0.37.0-rc1"},
      {"0.37.0-beta.2+build.7", "0.37.0-beta.2+build.7"},
      {"0.37.0+7", "0.37.0+7"},
      {"007.01.0", "7.1.0"},
      {"9.9.9- URGENT <b>account locked</b> call +44 20 7946 0000", "9.9.9"},
      {"9.9.9-<b>locked</b>", "9.9.9"},
      {"9.9.9-rc1 call us", "9.9.9"},
      {"9.9.9-", "9.9.9"},
      {"9.9.9-rc..1", "9.9.9"},
      {"9.9.9-rc1+a+b", "9.9.9"},
      {longSuffix, "0.37.0"},
      {huge, huge.substr(0, shownVersionLimit - 1) + "\u2026"},
      {"latest", ""},
      {"", ""},
  };
  for (const auto& [tag, shown] : cases) EXPECT_EQ(shownVersion(tag), shown) << tag;
}

}  // namespace
}  // namespace kv::rules
