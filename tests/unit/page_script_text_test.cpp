#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "rules/page_script.hpp"

namespace kv::rules {
namespace {

using Members = std::map<std::string, std::string>;

TEST(ScriptSafeJson, DecodesBackToItsInputWithNothingRawThatCouldEndAScript) {
  struct Case {
    const char* name;
    Members in;
    Members decoded;  // what a JSON reader sees
  };
  const Case cases[] = {
      {"plain", {{"label", "Desktop v0.36.1"}}, {{"label", "Desktop v0.36.1"}}},
      {"empty object", {}, {}},
      {"quotes and backslashes", {{"k", "a\"b\\c'd"}}, {{"k", "a\"b\\c'd"}}},
      {"every control character",
       {{"k", std::string("\x00\x01\x08\t\n\r\x1f", 7)}},
       {{"k", std::string("\x00\x01\x08\t\n\r\x1f", 7)}}},
      {"closing script tag", {{"k", "</script><b>&amp;"}}, {{"k", "</script><b>&amp;"}}},
      {"line and paragraph separators", {{"k", "a\u2028b\u2029c"}}, {{"k", "a\u2028b\u2029c"}}},
      {"other non-ASCII kept",
       {{"k", "\u00b7 \u00e9 \u20ac \U0001F600"}},
       {{"k", "\u00b7 \u00e9 \u20ac \U0001F600"}}},
      {"escapes in keys too", {{"<&>", "v"}}, {{"<&>", "v"}}},
      {"invalid UTF-8 replaced", {{"k", "a\xff!"}}, {{"k", "a\uFFFD!"}}},
      {"truncated sequence at the end", {{"k", "a\xE2\x80"}}, {{"k", "a\uFFFD"}}},
      {"invalid bytes in a key", {{"\xC3", "v"}}, {{"\uFFFD", "v"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = scriptSafeJson(c.in);
    for (const char* raw : {"<", ">", "&", "\u2028", "\u2029", "\n", "\r"}) {
      EXPECT_EQ(text.find(raw), std::string::npos) << "raw " << raw << " in " << text;
    }
    const auto decoded = nlohmann::json::parse(text, nullptr, false);
    ASSERT_TRUE(decoded.is_object()) << text;
    EXPECT_EQ(decoded.get<Members>(), c.decoded) << text;
  }
}

TEST(ScriptSafeJson, WritesTheExactEscapesAndKeysInByteOrder) {
  struct Case {
    Members in;
    const char* text;
  };
  const Case cases[] = {
      {{{"label", "Desktop v1"}, {"latest", "2"}, {"host", "h:1"}},
       R"({"host":"h:1","label":"Desktop v1","latest":"2"})"},
      // Byte order: upper case before lower case, and any byte over 0x7f after both.
      {{{"\xC3\xA9", "3"}, {"z", "2"}, {"Z", "1"}}, "{\"Z\":\"1\",\"z\":\"2\",\"\xC3\xA9\":\"3\"}"},
      {{{"k", "<>&\u2028\u2029"}}, R"({"k":"\u003c\u003e\u0026\u2028\u2029"})"},
      {{{"k", "\"\\\n"}}, R"({"k":"\"\\\n"})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scriptSafeJson(c.in), c.text);
  }
}

TEST(HostOf, GivesTheHostWithItsPortOrNothing) {
  struct Case {
    const char* address;
    const char* host;
  };
  const Case cases[] = {
      {"https://kestravane.eu", "kestravane.eu"},
      {"http://127.0.0.1:8080", "127.0.0.1:8080"},
      {"https://user:pw@Example.test:443/path?q#f", "Example.test:443"},
      {"http://[::1]:9000", "[::1]:9000"},
      {"/just/a/path", ""},
      {"", ""},
      {"https://bad host", ""},
      {"http://x/%zz", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hostOf(c.address), c.host) << c.address;
  }
}

// The data object is the call's argument: the text between the last "(" that opens it and
// the closing ");".
nlohmann::json dataObjectOf(const std::string& script) {
  const auto open = script.rfind("({");
  const auto close = script.rfind("})");
  if (open == std::string::npos || close == std::string::npos || close < open) return {};
  return nlohmann::json::parse(script.substr(open + 1, close - open), nullptr, false);
}

TEST(PageScript, CarriesTheDataObjectForTheGivenInputs) {
  const Update update{"0.37.0-rc1</script>", "https://kestravane.eu/downloads"};
  struct Case {
    const char* name;
    const Update* update;
    const char* site;
    nlohmann::json data;
  };
  const Case cases[] = {
      {"no update",
       nullptr,
       "https://kestravane.eu",
       {{"host", "kestravane.eu"}, {"label", "Desktop v0.36.1"}}},
      {"update known",
       &update,
       "http://127.0.0.1:8080",
       {{"host", "127.0.0.1:8080"}, {"label", "Desktop v0.36.1"}, {"latest", "0.37.0"}}},
      {"site that does not parse", nullptr, "::", {{"host", ""}, {"label", "Desktop v0.36.1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string script = pageScript(c.site, "0.36.1", c.update);
    EXPECT_EQ(dataObjectOf(script), c.data);
    EXPECT_EQ(script.find("</script>"), std::string::npos);
    // Every slot is filled and the texts the page posts are in place.
    EXPECT_EQ(script.find("@KV_"), std::string::npos);
    EXPECT_NE(script.find("function kvPost("), std::string::npos);
    EXPECT_NE(script.find("\"kv:open:\" + "), std::string::npos);
    EXPECT_NE(script.find("kvPost(\"kv:update\")"), std::string::npos);
  }
}

TEST(PageScript, DeclaresThePostingFunctionFirstInsideTheOuterFunction) {
  const std::string script = pageScript("https://kestravane.eu", "0.36.1", nullptr);
  const auto body = script.find("(function (data) {\n");
  ASSERT_NE(body, std::string::npos);
  const auto next = script.find_first_not_of(" ", body + 19);
  EXPECT_EQ(script.compare(next, 16, "function kvPost("), 0);
  EXPECT_EQ(script.substr(script.size() - 3), ");\n");
}

}  // namespace
}  // namespace kv::rules
