#pragma once
#include <string_view>

#include "rules/origin.hpp"

namespace kv::rules {

// An HTTP authentication challenge (401 or 407) met by the web view.
struct AuthenticationFacts {
  Origin site;
  std::string_view challenger;     // the origin that asks, as an address ("https://host:port")
  std::string_view mainFrameLoad;  // the main frame's load under way; empty when none is
  bool forProxy = false;
};

// Only the site's own origin, for the main frame's own load, may ask for a password; every
// other challenge (a frame, an image, a script, another host) is cancelled. The user's own
// proxy may ask while the window loads the site: no page can raise that challenge, and without
// the dialog a network behind such a proxy never shows the site.
bool mayAuthenticate(const AuthenticationFacts& facts);

// In the sign-in popup there is no site to trust: only the popup's own main-frame load of a web
// page may ask, from that load's origin (the provider the user signs in with), or the user's
// proxy during that load; a frame of any origin, or anything once the load has ended, is
// cancelled. (What is typed there is never remembered: the adapter's part.)
bool mayAuthenticateInPopup(std::string_view challenger, std::string_view mainFrameLoad,
                            bool forProxy);

}  // namespace kv::rules
