/*
 * Builds the page script from the monitor's current state and runs it in the window.
 */
#include "client/page_refresh.hpp"

#include "rules/page_script.hpp"

namespace kv::client {

void refreshPage(const Monitor& monitor) {
  // Holding the shared pointer keeps the record alive while pageScript uses the raw one.
  const auto update = monitor.latestUpdate.load();
  monitor.window.runScript(rules::pageScript(monitor.siteBase, monitor.appVersion, update.get()));
}

}  // namespace kv::client
