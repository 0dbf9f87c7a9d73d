/*
 * Checks how the site's base address is chosen and cleaned. Candidates are trimmed of Unicode
 * white space and the first with anything left wins. The settled address then also loses its
 * trailing slashes. Both tests are tables of plain strings, with the environment's value passed in
 * as an argument, so no real environment is read.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "client/site.hpp"

namespace kv::client {
namespace {

TEST(SiteAddress, FirstNonEmptyTrimsUnicodeWhiteSpace) {
  struct Case {
    std::vector<std::string_view> candidates;
    std::string expected;
  };
  // An empty list and a list of blanks both give an empty string. Blanks inside the text survive.
  const std::vector<Case> cases{
      {{}, ""},
      {{"", "  ", "\t\n"}, ""},
      {{"", "x"}, "x"},
      {{"  ", "\t x \n", "y"}, "x"},
      {{"\xe3\x80\x80\xc2\xa0"
        "a b\xe2\x80\xa9"},
       "a b"},  // ideographic, no-break, paragraph
      {{"\xc2\x85\xe1\x9a\x80"
        "x\xe2\x80\x8a\xe2\x80\xaf\xe2\x81\x9f\v\f\r"},
       "x"},
      {{"\xe2\x80\x8b"}, "\xe2\x80\x8b"},  // zero width space is not white space
      {{"\x85"}, "\x85"},                  // a stray byte is text, not U+0085
  };
  for (const Case& c : cases) {
    EXPECT_EQ(firstNonEmpty(c.candidates), c.expected) << c.expected;
  }
}

TEST(SiteAddress, SettlesFromFlagThenEnvironmentThenDefault) {
  struct Case {
    std::string_view flag, env;
    std::string expected;
  };
  const std::string_view builtIn = "https://kestravane.eu";
  // Slashes are cut after the choice is made: "/" is not blank, so it beats the environment's
  // address and then shrinks to nothing, without falling back to the default.
  const std::vector<Case> cases{
      {"", "", "https://kestravane.eu"},
      {" \t", "  ", "https://kestravane.eu"},
      {"https://flag", "https://env", "https://flag"},
      {"   ", "https://env/", "https://env"},
      {"  https://X///  ", "", "https://X"},
      {"https://X/app/", "", "https://X/app"},
      {"/", "https://env", ""},
      {"///", "", ""},
      {"https://X/ /", "", "https://X/ "},  // trimmed first, so the blank stays
      {"https://X/?q=a b", "", "https://X/?q=a b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(settleSiteBase(c.flag, c.env, builtIn), c.expected) << c.flag << "|" << c.env;
  }
}

}  // namespace
}  // namespace kv::client
