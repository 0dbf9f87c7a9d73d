#include "client/update_check.hpp"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "build_config.hpp"
#include "client/update_action.hpp"
#include "net/release_check.hpp"
#include "rules/version.hpp"
#include "text/translate.hpp"

namespace kv::client {
namespace {

// A Linux user is offered the Linux download, never the macOS disk image.
constexpr std::string_view updatePlatform = "linux";

}  // namespace

void runUpdateCheck(const Monitor& monitor, std::stop_token stop) {
  const net::CheckContext context{
      .stop = stop, .deadline = std::chrono::steady_clock::now() + monitor.timing.checkDeadline};
  const rules::CheckResult result =
      net::checkForUpdate(context, nullptr, monitor.siteBase, monitor.appVersion, updatePlatform);
  std::shared_ptr<const rules::Update> found = result.answered ? result.update : nullptr;
  const auto previous = monitor.latestUpdate.exchange(found);
  // A failed check or nothing newer clears what was known; the label stays as it was.
  if (!found) return;

  // The release's words never reach the desktop: only the version read from its tag.
  const std::string version = rules::shownVersion(found->latestVersion);
  monitor.updateItem.setLabel(text::tr("Update to v{name}", version));
  monitor.menu.refresh();
  if (!previous) {
    // Clicked later, it opens the newest update known then, as the tray's entry does.
    (void)monitor.notifier.notify(
        "update-" + version, text::tr("{name} update", kv::build::appName),
        text::tr("Version {name} is available.", version),
        [&latestUpdate = monitor.latestUpdate, &openInBrowser = monitor.openInBrowser,
         siteBase = monitor.siteBase] { openUpdate(latestUpdate, openInBrowser, siteBase); });
  }
}

}  // namespace kv::client
