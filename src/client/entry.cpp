#include "client/entry.hpp"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stop_token>
#include <thread>

#include "build_config.hpp"
#include "client/command_line.hpp"
#include "client/latest_update.hpp"
#include "client/log.hpp"
#include "client/monitor.hpp"
#include "client/open_in_browser.hpp"
#include "client/page_bridge.hpp"
#include "client/show_page.hpp"
#include "client/site.hpp"
#include "client/tray_menu.hpp"
#include "client/update_action.hpp"
#include "net/release_fetch.hpp"
#include "rules/site_address.hpp"
#include "rules/url.hpp"

extern const unsigned char kv_app_icon_png[];
extern const std::size_t kv_app_icon_png_size;

namespace kv::client {
namespace {

std::span<const unsigned char> appIcon() { return {kv_app_icon_png, kv_app_icon_png_size}; }

}  // namespace

void endProcessNow(int status) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(status);
}

int runEntry(std::span<const std::string> argv, std::string_view envUrl, std::ostream& out,
             std::ostream& err, const DesktopFactory& desktop) {
  const std::string program = argv.empty() ? std::string() : argv.front();
  const ParsedCommandLine parsed = parseCommandLine(argv.empty() ? argv : argv.subspan(1));
  switch (parsed.outcome) {
    case ParsedCommandLine::Outcome::help:
      err << usageText(program) << std::flush;
      return 0;
    case ParsedCommandLine::Outcome::fault:
      err << parsed.message << '\n' << usageText(program) << std::flush;
      return 2;
    case ParsedCommandLine::Outcome::run:
      break;
  }
  if (parsed.options.version) {
    out << "kestravane desktop " << kv::build::appVersion << ' ' << kv::build::buildDate << '\n'
        << std::flush;
    return 0;
  }

  Log log(err);
  const std::string siteBase = settleSiteBase(parsed.options.url, envUrl, kv::build::defaultUrl);
  // Records show the address without its user name and password.
  const std::string shownSite = rules::withoutUserinfo(siteBase);
  log.info("starting", {{"version", kv::build::appVersion}, {"url", shownSite}});
  // Decided before anything is made: an address the window cannot load would otherwise end
  // the shell without a word, or show an empty internal page while every check gives up.
  if (!rules::isSiteAddress(siteBase)) {
    log.error("app", {{"err", "the site address is not an http or https URL with a host"},
                      {"url", shownSite}});
    desktop.exitProcess(1);
    return 1;  // reached only when exitProcess returns (tests)
  }

  // Declared in the order of their lifetimes: the background task, declared last, is
  // stopped and joined before anything it uses goes away.
  const std::unique_ptr<desktop::Notifier> notifier =
      desktop.makeNotifier(kv::build::appId, appIcon());
  LatestUpdate latestUpdate;
  OpenInBrowser openInBrowser;
  // Bound once the window exists, before the shell runs.
  std::function<void(const std::string& activationToken)> activate;
  std::function<bool(const std::string& action, const std::string& activationToken)> launcherAction;
  const auto fail = [&](std::string_view error) {
    log.error("app", {{"err", error}});
    desktop.exitProcess(1);
    return 1;  // reached only when exitProcess returns (tests)
  };
  if (!notifier) return fail("the notification service could not be created");

  const std::unique_ptr<desktop::App> app = desktop.createApp({
      .name = kv::build::appName,
      .description = "European markets messenger",
      .version = kv::build::appVersion,
      .icon = appIcon(),
      .appId = kv::build::appId,
      .onWarning =
          [&log](const std::string& message, const std::string& reason) {
            log.warn(message, {{"err", reason}});
          },
      .notifier = notifier.get(),
      .onActivate =
          [&activate](const std::string& activationToken) {
            if (activate) activate(activationToken);
          },
      .onAction =
          [&launcherAction](const std::string& action, const std::string& activationToken) {
            return launcherAction && launcherAction(action, activationToken);
          },
  });
  if (!app) return fail("the desktop shell could not be created");
  // A second start: the running copy shows its window, and this one is done.
  if (app->handOverToRunningCopy()) return 0;
  openInBrowser.bind([&app](const std::string& url) { return app->openInBrowser(url); });

  desktop::Window& window = app->createWindow(mainWindowSettings(siteBase));
  // The window knows which messages come from the client's own script; the limit holds
  // whatever the page does.
  OpenLimit pageOpens;
  window.onPageMessage([&openInBrowser, &latestUpdate, &pageOpens](const std::string& message) {
    handlePageMessage(message, openInBrowser, latestUpdate, &pageOpens);
  });
  window.onOpenInBrowser([&openInBrowser, &pageOpens](const std::string& url) {
    openLink(url, openInBrowser, &pageOpens);
  });
  const ShowPage showPage = makeShowPage(window, siteBase);
  // What the tray's first entry does (the window comes back as it was left), with the
  // launcher's token so that the desktop lets it to the front.
  activate = [&window](const std::string& activationToken) {
    window.show();
    window.focusWithToken(activationToken);
  };
  // A launcher's shortcut: the tray's section, brought to the front with the launcher's token.
  launcherAction = [&window, showPage](const std::string& action,
                                       const std::string& activationToken) {
    if (!showLauncherAction(action, showPage)) return false;
    window.focusWithToken(activationToken);
    return true;
  };
  // The window stays in the tray; its page loads all the same.
  if (parsed.options.hidden) window.hide();

  const TrayMenu tray = buildTray(
      *app, {.showPage = showPage,
             .openUpdate = [&latestUpdate, &openInBrowser,
                            siteBase] { openUpdate(latestUpdate, openInBrowser, siteBase); },
             .quit = [&app] { app->quit(); }});

  window.onClosing(closeToHide(window));

  const Monitor monitor{.siteBase = siteBase,
                        .latestUpdate = latestUpdate,
                        .updateItem = tray.updateItem,
                        .menu = tray.menu,
                        .notifier = *notifier,
                        .window = window,
                        .openInBrowser = openInBrowser};
  net::prepareProxyLookup();
  std::jthread background([&monitor](std::stop_token stop) { backgroundLoop(stop, monitor); });

  // On a failed run the process ends without waiting for the background task; only a
  // returning exitProcess (tests) lets the jthread stop and join here.
  if (const desktop::Error failure = app->run()) return fail(*failure);
  background.request_stop();
  background.join();
  return 0;
}

}  // namespace kv::client
