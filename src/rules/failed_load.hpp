#pragma once
#include <string_view>

namespace kv::rules {

// Why the main frame's load failed, as the engine says.
enum class LoadError {
  notShown,   // an address the view does not show (mailto:, a download) or a load its policy cut
  cancelled,  // the next load took over
  network,    // the network itself: no name, no route, no answer; worth trying again
  other,      // anything else (a missing file, a scheme the engine does not know)
};

struct FailedLoadFacts {
  std::string_view address;  // the address that failed
  LoadError error = LoadError::other;
  bool refused = false;  // the client's rules kept this load out of the window
};

enum class FailedLoad {
  hidden,        // the page shown stays, as a browser leaves it
  recoveryPage,  // the window's own offline page stands in, and tries again
  errorPage,     // the engine's error page shows
  cutShort,      // nothing shows: the load that took over goes on
};

// What a failed main-frame load leaves in the window. A load the rules refused, or one the
// view never shows, leaves the page as it was (an error page would replace the site); a web
// page the network failed gets the client's recovery page; anything else the engine's page.
FailedLoad decideFailedLoad(const FailedLoadFacts& facts);

// For the log: "hidden", "recovery page", ...
const char* failedLoadText(FailedLoad answer);

}  // namespace kv::rules
