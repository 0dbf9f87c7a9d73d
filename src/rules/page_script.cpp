#include "rules/page_script.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <nlohmann/json.hpp>

#include "rules/page_messages.hpp"
#include "rules/url.hpp"
#include "rules/version.hpp"

extern const unsigned char kv_page_js[];
extern const std::size_t kv_page_js_size;

namespace kv::rules {
namespace {

// Declares kvPost inside each run, so it never becomes a page global. A Chromium-style host
// channel wins where a web view offers one; a failing post must never surface in the page.
constexpr std::string_view kPostingFunction =
    "function kvPost(message) {\n"
    "    try {\n"
    "      if (window.chrome && window.chrome.webview) {\n"
    "        window.chrome.webview.postMessage(message);\n"
    "      } else if (window.webkit && window.webkit.messageHandlers &&\n"
    "                 window.webkit.messageHandlers.external) {\n"
    "        window.webkit.messageHandlers.external.postMessage(message);\n"
    "      }\n"
    "    } catch (error) {}\n"
    "  }";

enum class Slot { kPost, kOpen, kUpdate, kUpdateLabel, kData };

struct Marker {
  std::string_view token;
  Slot slot;
};

constexpr std::array<Marker, 5> kMarkers{{
    {"/*@KV_POST@*/", Slot::kPost},
    {"/*@KV_OPEN@*/", Slot::kOpen},
    {"/*@KV_UPDATE@*/", Slot::kUpdate},
    {"/*@KV_UPDATE_LABEL@*/", Slot::kUpdateLabel},
    {"/*@KV_DATA@*/", Slot::kData},
}};

// The embedded template cut at its markers: literal[i] comes before slot[i], and the last
// literal ends the script.
struct Template {
  std::array<std::string_view, kMarkers.size() + 1> literal;
  std::array<Slot, kMarkers.size()> slot{};
};

// The template without its leading comment lines: they are for readers of page.js and need
// not travel to the page on every refresh.
std::string_view templateText() {
  std::string_view text(reinterpret_cast<const char*>(kv_page_js), kv_page_js_size);
  while (text.starts_with("//") || text.starts_with("/*")) {
    const std::size_t end = text.find('\n');
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return text;
}

Template splitTemplate() {
  const std::string_view text = templateText();
  struct Found {
    std::size_t at;
    const Marker* marker;
  };
  std::array<Found, kMarkers.size()> found{};
  for (std::size_t i = 0; i < kMarkers.size(); ++i) {
    found[i] = {text.find(kMarkers[i].token), &kMarkers[i]};
  }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.at < b.at; });

  Template cut;
  std::size_t from = 0;
  for (std::size_t i = 0; i < found.size(); ++i) {
    // A marker missing from the template leaves its slot at the end; the page tests catch it.
    const std::size_t at = std::min(found[i].at, text.size());
    cut.literal[i] = text.substr(from, at - from);
    cut.slot[i] = found[i].marker->slot;
    from = std::min(at + found[i].marker->token.size(), text.size());
  }
  cut.literal.back() = text.substr(from);
  return cut;
}

const Template& pageTemplate() {
  static const Template cut = splitTemplate();
  return cut;
}

// Appends text with the characters that could end a script or a string literal in a host
// document escaped. nlohmann already escapes the quotation mark, backslash and controls.
void appendScriptSafe(std::string& out, std::string_view json) {
  for (std::size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (c == '<') {
      out += "\\u003c";
    } else if (c == '>') {
      out += "\\u003e";
    } else if (c == '&') {
      out += "\\u0026";
    } else if (c == '\xE2' && i + 2 < json.size() && json[i + 1] == '\x80' &&
               (json[i + 2] == '\xA8' || json[i + 2] == '\xA9')) {
      // U+2028 and U+2029 end a line in older script engines even inside a string literal.
      out += json[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out += c;
    }
  }
}

}  // namespace

std::string scriptSafeJson(const std::map<std::string, std::string>& members) {
  // nlohmann's object keeps its keys in std::string order, which is byte order.
  const nlohmann::json object(members);
  const std::string json = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::string out;
  out.reserve(json.size() + json.size() / 8);
  appendScriptSafe(out, json);
  return out;
}

std::string hostOf(std::string_view address) {
  const std::optional<Url> url = parseUrl(address);
  return url ? url->host : std::string();
}

std::string pageScript(std::string_view siteBase, std::string_view version, const Update* update) {
  std::map<std::string, std::string> members{
      {"host", hostOf(siteBase)},
      {"label", "Desktop v" + std::string(version)},
  };
  if (update != nullptr) {
    members.emplace("latest", shownVersion(update->latestVersion));
  }
  const std::string data = scriptSafeJson(members);

  const Template& cut = pageTemplate();
  const auto valueOf = [&](Slot slot) -> std::string_view {
    switch (slot) {
      case Slot::kPost:
        return kPostingFunction;
      case Slot::kOpen:
        return openMessagePrefix;
      case Slot::kUpdate:
        return updateMessage;
      case Slot::kUpdateLabel:
        return updateLabelPrefix;
      case Slot::kData:
        return data;
    }
    return {};
  };

  std::size_t size = cut.literal.back().size();
  for (std::size_t i = 0; i < cut.slot.size(); ++i) {
    size += cut.literal[i].size() + valueOf(cut.slot[i]).size();
  }
  std::string script;
  script.reserve(size);
  for (std::size_t i = 0; i < cut.slot.size(); ++i) {
    script += cut.literal[i];
    script += valueOf(cut.slot[i]);
  }
  script += cut.literal.back();
  return script;
}

}  // namespace kv::rules
