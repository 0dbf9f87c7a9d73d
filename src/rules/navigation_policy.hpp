#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "rules/frame.hpp"
#include "rules/origin.hpp"

namespace kv::rules {

// Where web content may take the client's window. Each rule is a pure function: the desktop
// adapter gathers the facts from the web engine and applies the answer. "The site" is its
// Origin: scheme, host without letter case, port with the scheme's default.

enum class Navigation {
  allow,      // the frame goes there
  toBrowser,  // the frame stays; the address goes to the default browser (as "kv:open:")
  refuse,     // the frame stays; nothing opens
};

struct NavigationFacts {
  Origin site;
  std::optional<Origin> page;  // of the page the window shows now (none before the first)
  std::string_view target;     // the address asked for (a redirect's: where it leads)
  Frame frame = Frame::main;
  // Where the redirect chain that reached target began; empty when target was asked for
  // directly.
  std::string_view chainStart;
  bool post = false;        // a form's POST (any method other than GET or HEAD)
  bool byClient = false;    // the client's own load (its start page, the tray, the menus)
  bool userAction = false;  // started by a trusted click or key of the user's
  // A step of a sign-in through an identity provider on the user's sign-in list (between the
  // site and a provider, or between providers).
  bool signInStep = false;
};

// An answer with its reason in a few words, for the debug log ("not a web document").
struct NavigationVerdict {
  Navigation answer;
  const char* reason;
};

// A child frame goes where it likes, except to the internal page origin. The main frame stays
// on http(s) pages of the site's origin or of the page it shows, and follows a redirect to
// anywhere only when the chain began on the site, and takes the steps of a sign-in through a
// provider on the user's list. Any other http(s) navigation leaves the
// window alone: a GET the user started goes to the browser, a POST or a navigation without the
// user's action nowhere. Other schemes are refused. The internal page origin is loaded only by
// the client itself.
NavigationVerdict judgeNavigation(const NavigationFacts& facts);

// The words for an answer in the debug log: "allowed", "handed to the browser", "refused".
const char* navigationText(Navigation answer);

enum class NewWindow {
  siteWindow,  // a window of the site shows the address
  toBrowser,   // open it in the default browser (as "kv:open:")
  refuse,
};

// target="_blank" (any letter case): an address on the site opens in a window of the site (the
// main window's page stays), any other http(s) address in the browser. (Which scripts may open
// windows at all is the web engine's pop-up rule: only on the user's action.)
NewWindow decideNewWindow(const Origin& site, std::string_view target);

}  // namespace kv::rules
