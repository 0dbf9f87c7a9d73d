#pragma once
#include <stop_token>

#include "client/monitor.hpp"

namespace kv::client {

// One release check with its effects: publishes the result in latestUpdate; on an update
// relabels the update entry and refreshes the menu, and notifies when none was known.
void runUpdateCheck(const Monitor& monitor, std::stop_token stop);

}  // namespace kv::client
