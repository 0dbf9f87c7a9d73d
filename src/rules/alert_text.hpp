#pragma once
#include <string>
#include <string_view>

namespace kv::rules {

// What a notification server is given for a page's alert.
struct AlertText {
  std::string title;  // the summary line: plain text, as servers take it
  std::string body;   // markup-escaped, as servers with body markup read it
};

// Turns a page's notification title and body into safe notification text: invalid UTF-8
// and control characters go (the body keeps its line breaks), the title becomes one line
// of at most 100 characters and the body at most 300, cut with "…"; the body's "&", "<",
// ">", quotes are escaped so a server shows them as written. An empty title takes
// fallbackTitle.
AlertText shapeAlert(std::string_view title, std::string_view body, std::string_view fallbackTitle);

// The summary of held-back alerts: "1 more alert", "N more alerts".
std::string moreAlertsText(unsigned count);

}  // namespace kv::rules
