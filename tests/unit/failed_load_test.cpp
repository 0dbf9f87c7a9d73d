// What a failed main-frame load leaves in the window.
#include "rules/failed_load.hpp"

#include <gtest/gtest.h>

namespace {

using kv::rules::decideFailedLoad;
using kv::rules::FailedLoad;
using kv::rules::LoadError;

TEST(FailedLoad, LeavesThePageTheRecoveryPageOrTheEnginesPage) {
  struct Case {
    const char* what;
    const char* address;
    LoadError error;
    // Outranks the error: a refused address stays hidden even when the network failed too, so no
    // recovery page offers to load it again.
    bool refused;
    FailedLoad expected;
  };
  const Case cases[] = {
      {"a site page the network failed", "https://site.test/inbox", LoadError::network, false,
       FailedLoad::recoveryPage},
      {"any web page the network failed", "http://other.test:8080/", LoadError::network, false,
       FailedLoad::recoveryPage},
      {"refused by the rules, though the network failed too", "https://tracker.test/",
       LoadError::network, true, FailedLoad::hidden},
      {"refused by the rules, any other error", "https://tracker.test/", LoadError::other, true,
       FailedLoad::hidden},
      {"an address the view does not show", "mailto:someone@site.test", LoadError::notShown,
       false, FailedLoad::hidden},
      {"a download or a load the engine's policy cut", "https://site.test/report.pdf",
       LoadError::notShown, false, FailedLoad::hidden},
      {"cut short by the next load", "https://site.test/", LoadError::cancelled, false,
       FailedLoad::cutShort},
      {"a network failure of no web page: nothing to try again", "ftp://files.test/a",
       LoadError::network, false, FailedLoad::errorPage},
      {"a web address without a host", "http:///x", LoadError::network, false,
       FailedLoad::errorPage},
      {"a missing file", "file:///nowhere.html", LoadError::other, false, FailedLoad::errorPage},
      {"a web page's other error", "https://site.test/", LoadError::other, false,
       FailedLoad::errorPage},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decideFailedLoad({.address = c.address, .error = c.error, .refused = c.refused}),
              c.expected)
        << c.what;
  }
}

}  // namespace
