#pragma once
#include <string>
#include <string_view>

#include "rules/frame.hpp"

namespace kv::rules {

// Where web content may take the client's window. Each rule is a pure function: the desktop
// adapter gathers the facts from the web engine and applies the answer. Hosts are compared
// with their port and without regard to letter case.

enum class Navigation {
  allow,      // the frame goes there
  toBrowser,  // the frame stays; the address goes to the default browser (as "kv:open:")
  refuse,     // the frame stays; nothing opens
};

struct NavigationFacts {
  std::string_view siteHost;  // host of the site address
  std::string_view pageHost;  // host of the page the window shows now (empty before the first)
  std::string_view target;    // the address asked for
  Frame frame = Frame::main;
  bool redirect = false;  // reached through an HTTP redirect
  bool post = false;      // a form's POST (any method other than GET or HEAD)
  bool byClient = false;  // the client's own load (its start page, the tray, the menus)
};

// A child frame goes where it likes, except to the internal page origin. The main frame stays
// on http(s) pages of the site or of the page it shows; redirects are followed; any other
// http(s) GET goes to the browser, a POST nowhere. Other schemes are refused. The internal
// page origin is loaded only by the client itself.
Navigation decideNavigation(const NavigationFacts& facts);

enum class NewWindow {
  mainWindow,  // load the address in the main window
  toBrowser,   // open it in the default browser (as "kv:open:")
  refuse,
};

// target="_blank" (any letter case) and window.open: an address on the site opens in the main
// window, any other http(s) address in the browser. (Which scripts may open windows at all is
// the web engine's pop-up rule: only on the user's action.)
NewWindow decideNewWindow(std::string_view siteHost, std::string_view target);

// Whether two hosts with their ports are the same, without regard to letter case; an empty
// host is no one's.
bool sameHost(std::string_view a, std::string_view b);

// The host of an address with its port ("X:8080"), empty when it has none or does not parse.
std::string hostWithPort(std::string_view address);

}  // namespace kv::rules
