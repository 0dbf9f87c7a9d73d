#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "rules/origin.hpp"

namespace kv::rules {

// The user's sign-in list: hosts of identity providers to which links of the site may take
// the main window, so that a sign-in without a popup can run there and come back to the site.

struct SignInHost {
  std::string host;   // lower case
  unsigned port = 0;  // 0: any port
};

// The list as the settings file writes it: entries "host" or "host:port", separated by ";",
// "," or white space. An entry that is not a plain host (a scheme, a path, user information,
// a bad port) is left out.
std::vector<SignInHost> parseSignInHosts(std::string_view text);

// Whether the main window may go from the page it shows (pageAddress) to target for a sign-in:
// one of the two is a provider on the list and the other the site or such a provider. A
// provider of an https site is reached over https only.
bool isSignInStep(const Origin& site, std::string_view pageAddress, std::string_view target,
                  const std::vector<SignInHost>& providers);

}  // namespace kv::rules
