#pragma once
#include "client/monitor.hpp"

namespace kv::client {

// Runs the page script in the window with the update known now.
void refreshPage(const Monitor& monitor);

}  // namespace kv::client
