#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "client/entry.hpp"
#include "fake_desktop.hpp"

extern const std::size_t kv_app_icon_png_size;

namespace kv::client {
namespace {

using Events = std::vector<std::string>;

// A loopback port where nothing listens, so the background task's checks fail at once.
constexpr char unreachableSite[] = "http://127.0.0.1:1";

const std::string usage =
    "Usage of /usr/bin/kestravane:\n"
    "  -hidden\n"
    "    \tstart with the window in the tray, as at login\n"
    "  -url string\n"
    "    \tsite to open (default $KESTRAVANE_URL, then https://kestravane.eu)\n"
    "  -version\n"
    "    \tprint the version and exit\n";
const std::string versionLine = "kestravane desktop 0.36.1 2026-12-01\n";

// The entry on the fake shell; what it wrote and what the shell saw stay for the test.
struct EntryRun {
  fake::Journal journal;
  std::ostringstream out, err;
  fake::FakeApp::RunHook whileRunning;
  desktop::Error runResult;
  std::optional<int> exitedWith;
  bool anotherCopyRuns = false;
  desktop::AppSettings settings;
  desktop::WindowSettings window;
  Events serviceNames;  // read while they exist

  int operator()(std::vector<std::string> args, std::string_view envUrl = unreachableSite) {
    args.insert(args.begin(), "/usr/bin/kestravane");
    const DesktopFactory factory{
        .makeNotifier =
            [this](std::string appId, std::span<const unsigned char> icon) {
              journal.add("makeNotifier " + appId + " " + std::to_string(icon.size()));
              return std::make_unique<fake::FakeNotifier>(journal);
            },
        .createApp =
            [this](desktop::AppSettings appSettings) {
              journal.add("createApp");
              settings = appSettings;
              return std::make_unique<fake::FakeApp>(
                  journal, std::move(appSettings),
                  [this](fake::FakeApp& app) {
                    window = app.window().settings();
                    if (desktop::Notifier* notifier = app.settings().notifier)
                      serviceNames.push_back(notifier->name());
                    if (whileRunning) whileRunning(app);
                  },
                  runResult, std::nullopt, anotherCopyRuns);
            },
        .exitProcess = [this](int status) { exitedWith = status; },
    };
    return runEntry(args, envUrl, out, err, factory);
  }
  bool started() const { return journal.count("app.run") == 1; }
};

// True when text has the shape, where each '9' of the shape stands for one digit.
bool hasShape(std::string_view text, std::string_view shape) {
  if (text.size() != shape.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (shape[i] == '9' ? (text[i] < '0' || text[i] > '9') : text[i] != shape[i]) return false;
  }
  return true;
}

// The log lines, each checked for the time format and cut after it.
std::vector<std::string> records(const std::string& err) {
  std::vector<std::string> found;
  std::istringstream lines(err);
  for (std::string text; std::getline(lines, text);) {
    const std::string_view line = text;
    const std::size_t zone = std::string_view("time=9999-99-99T99:99:99.999").size();
    const bool utc = hasShape(line.substr(0, zone + 2), "time=9999-99-99T99:99:99.999Z ");
    const bool offset = hasShape(line.substr(0, zone + 7), "time=9999-99-99T99:99:99.999+99:99 ") ||
                        hasShape(line.substr(0, zone + 7), "time=9999-99-99T99:99:99.999-99:99 ");
    found.push_back(utc      ? text.substr(zone + 2)
                    : offset ? text.substr(zone + 7)
                             : "unformatted: " + text);
  }
  return found;
}

std::string startingRecord(const std::string& url) {
  return "level=INFO msg=starting version=0.36.1 url=" + url;
}

TEST(EntryCommandLine, AnswersVersionHelpAndFaultsOrStarts) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
    std::string err;  // for a started client: the url value of its "starting" record
    int status;
    bool starts;
  };
  const std::string site = unreachableSite;
  const std::vector<Case> cases{
      {{"-version"}, versionLine, "", 0, false},
      {{"--version"}, versionLine, "", 0, false},
      {{"-version=TRUE"}, versionLine, "", 0, false},
      {{"-url", "https://X", "-version"}, versionLine, "", 0, false},
      {{"-version", "--url=https://X", "ignored", "-nope"}, versionLine, "", 0, false},
      {{"-version=false", "-version"}, versionLine, "", 0, false},
      {{"-version", "-nope"}, "", "flag provided but not defined: -nope\n" + usage, 2, false},
      {{"--nope=1"}, "", "flag provided but not defined: -nope\n" + usage, 2, false},
      {{"-h"}, "", usage, 0, false},
      {{"-help"}, "", usage, 0, false},
      {{"--h"}, "", usage, 0, false},
      {{"--help=x", "-nope"}, "", usage, 0, false},
      {{"---x"}, "", "bad flag syntax: ---x\n" + usage, 2, false},
      {{"-=x"}, "", "bad flag syntax: -=x\n" + usage, 2, false},
      {{"--=x"}, "", "bad flag syntax: --=x\n" + usage, 2, false},
      {{"-version=maybe"},
       "",
       "invalid boolean value \"maybe\" for -version: parse error\n" + usage,
       2,
       false},
      {{"-version="},
       "",
       "invalid boolean value \"\" for -version: parse error\n" + usage,
       2,
       false},
      {{"-version=a\"b\t"},
       "",
       "invalid boolean value \"a\\\"b\\t\" for -version: parse error\n" + usage,
       2,
       false},
      {{"-hidden=maybe"},
       "",
       "invalid boolean value \"maybe\" for -hidden: parse error\n" + usage,
       2,
       false},
      {{"-url"}, "", "flag needs an argument: -url\n" + usage, 2, false},
      {{"-url=https://X", "-url"}, "", "flag needs an argument: -url\n" + usage, 2, false},
      {{}, "", site, 0, true},
      {{"-version=false"}, "", site, 0, true},
      {{"-version", "-version=f"}, "", site, 0, true},
      {{"x", "-version"}, "", site, 0, true},
      {{"--", "-version"}, "", site, 0, true},
      {{"-", "-version"}, "", site, 0, true},
      {{"-url="}, "", site, 0, true},
      {{"-url", " \t "}, "", site, 0, true},
      {{"-url", "http://127.0.0.1:1/a/", "--url", "http://127.0.0.1:1/b//"},
       "",
       "http://127.0.0.1:1/b",
       0,
       true},
      {{"-url=http://127.0.0.1:1/?a=b"}, "", "\"http://127.0.0.1:1/?a=b\"", 0, true},
      {{"-url=http://me:secret@127.0.0.1:1/a"}, "", "http://127.0.0.1:1/a", 0, true},
      {{"-hidden"}, "", site, 0, true},
      {{"--hidden=false", "-url", "http://127.0.0.1:1/x"}, "", "http://127.0.0.1:1/x", 0, true},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& arg : c.args) name += "[" + arg + "]";
    EntryRun run;
    EXPECT_EQ(run(c.args), c.status) << name;
    EXPECT_EQ(run.out.str(), c.out) << name;
    EXPECT_EQ(run.started(), c.starts) << name;
    if (c.starts) {
      EXPECT_EQ(records(run.err.str()), Events{startingRecord(c.err)}) << name;
    } else {
      EXPECT_EQ(run.err.str(), c.err) << name;
      EXPECT_EQ(run.journal.events(), Events{}) << name;
    }
  }
}

TEST(EntryCommandLine, SiteComesFromFlagThenEnvironmentThenTheBuiltInDefault) {
  struct Case {
    std::vector<std::string> args;
    std::string env;
    std::string siteBase;
  };
  const std::vector<Case> cases{
      {{"-url", "http://127.0.0.1:1/flag"}, "http://127.0.0.1:1/env", "http://127.0.0.1:1/flag"},
      {{"-url", "  "}, " http://127.0.0.1:1/env/ ", "http://127.0.0.1:1/env"},
      {{}, "\t", "https://kestravane.eu"},
  };
  for (const Case& c : cases) {
    EntryRun run;
    EXPECT_EQ(run(c.args, c.env), 0);
    EXPECT_EQ(records(run.err.str()), Events{startingRecord(c.siteBase)});
    EXPECT_EQ(run.window.url, c.siteBase + "/");
    EXPECT_EQ(run.window.site, c.siteBase);
  }
}

TEST(EntryCommandLine, ASiteTheWindowCannotLoadIsARunErrorBeforeAnythingIsMade) {
  struct Case {
    std::vector<std::string> args;
    std::string env;
    std::string loggedUrl;  // as the records write it
  };
  const std::vector<Case> cases{
      {{"-url", "https://a b"}, "", "\"https://a b\""},
      {{"-url", "https://me:secret@a b"}, "", "\"https://a b\""},
      {{"-url", "kestravane.eu"}, "", "kestravane.eu"},
      {{}, "kestravane.eu/", "kestravane.eu"},
      {{"-url=/"}, "", "\"\""},
      {{"-url", "-version"}, "", "-version"},
      {{"-url", "mailto:desk@kestravane.eu"}, "", "mailto:desk@kestravane.eu"},
  };
  for (const Case& c : cases) {
    EntryRun run;
    EXPECT_EQ(run(c.args, c.env), 1) << c.loggedUrl;
    EXPECT_EQ(run.exitedWith, 1) << c.loggedUrl;
    EXPECT_EQ(records(run.err.str()),
              (Events{startingRecord(c.loggedUrl),
                      "level=ERROR msg=app err=\"the site address is not an http or https URL "
                      "with a host\" url=" +
                          c.loggedUrl}));
    EXPECT_EQ(run.journal.events(), Events{}) << c.loggedUrl;
    EXPECT_EQ(run.out.str(), "");
  }
}

TEST(Entry, BuildsEverythingInOrderBeforeTheShellRuns) {
  EntryRun run;
  // The background task is running once the shell runs: its first page script arrives.
  run.whileRunning = [&](fake::FakeApp&) { EXPECT_TRUE(run.journal.waitFor("window.runScript")); };
  EXPECT_EQ(run({"-url", "http://127.0.0.1:1/app/"}), 0);

  const Events expected{
      "makeNotifier eu.kestravane.Desktop " + std::to_string(kv_app_icon_png_size),
      "createApp",
      "app.createWindow main http://127.0.0.1:1/app/",
      "window.onPageMessage",
      "window.onOpenInBrowser",
      "app.createTray",
  };
  const Events events = run.journal.eventsExcept({"window.runScript"});
  ASSERT_GE(events.size(), expected.size());
  EXPECT_EQ(Events(events.begin(), events.begin() + expected.size()), expected);
  const Events tail{"tray.attach", "window.onClosing", "app.run", "app.runEnded"};
  EXPECT_EQ(Events(events.end() - tail.size(), events.end()), tail);
  EXPECT_EQ(run.journal.count("tray.attach"), 1u);

  EXPECT_EQ(run.settings.name, "KestraVane");
  EXPECT_EQ(run.settings.description, "European markets messenger");
  EXPECT_EQ(run.settings.version, "0.36.1");
  EXPECT_EQ(run.settings.icon.size(), kv_app_icon_png_size);
  EXPECT_EQ(run.settings.appId, "eu.kestravane.Desktop");
  EXPECT_EQ(run.serviceNames, Events{"notifications"});

  EXPECT_EQ(run.exitedWith, std::nullopt);
}

TEST(Entry, WhileRunningTheTrayTheCloseHookAndThePageReachTheirActions) {
  struct Act {
    std::string what;
    std::function<void(fake::FakeApp&)> act;
    Events calls;
  };
  const std::string site = "http://127.0.0.1:1/app";
  const std::vector<Act> acts{
      {"Macro",
       [](fake::FakeApp& app) { app.menu().entry(3)->pick(); },
       {"window.setUrl " + site + "/macro", "window.show", "window.focus"}},
      {"close",
       [](fake::FakeApp& app) { EXPECT_TRUE(app.window().requestClose()); },
       {"window.closeRequest", "window.hide"}},
      {"Open KestraVane",
       [](fake::FakeApp& app) { app.menu().entry(0)->pick(); },
       {"window.show", "window.focus"}},
      {"open message",
       [](fake::FakeApp& app) { app.postMessage("kv:open:https://X/a b"); },
       {"open https://X/a%20b"}},
      {"update message, none known", [](fake::FakeApp& app) { app.postMessage("kv:update"); }, {}},
      {"update entry",
       [](fake::FakeApp& app) { app.menu().entry(6)->pick(); },
       {"open " + site + "/downloads"}},
      {"second start",
       [](fake::FakeApp& app) { app.activate("launch-1_TIME42"); },
       {"window.show", "window.focus token=launch-1_TIME42"}},
      {"launcher: live TV",
       [](fake::FakeApp& app) { EXPECT_TRUE(app.launcherAction("live-tv", "tok-7")); },
       {"window.setUrlWithSound " + site + "/?tv=1", "window.show", "window.focus",
        "window.focus token=tok-7"}},
      {"launcher: macro",
       [](fake::FakeApp& app) { EXPECT_TRUE(app.launcherAction("macro", "")); },
       {"window.setUrl " + site + "/macro", "window.show", "window.focus", "window.focus token="}},
      {"launcher: morning briefing",
       [](fake::FakeApp& app) { EXPECT_TRUE(app.launcherAction("morning-briefing", "")); },
       {"window.setUrl " + site + "/", "window.show", "window.focus", "window.focus token="}},
      // Only the three sections are shortcuts: no other tray entry, no label, no path.
      {"launcher: not a shortcut",
       [](fake::FakeApp& app) {
         for (const char* name : {"", "subscribe", "quit", "Macro", "/macro", "macro ", "open"})
           EXPECT_FALSE(app.launcherAction(name, "tok")) << name;
       },
       {}},
      {"Quit", [](fake::FakeApp& app) { app.menu().entry(7)->pick(); }, {"app.quit"}},
  };
  EntryRun run;
  run.whileRunning = [&](fake::FakeApp& app) {
    ASSERT_TRUE(run.journal.waitFor("window.runScript"));
    for (const Act& act : acts) {
      run.journal.clear();
      act.act(app);
      EXPECT_EQ(run.journal.eventsExcept({"window.runScript"}), act.calls) << act.what;
    }
    run.journal.clear();
  };
  EXPECT_EQ(run({"-url", site}), 0);
  EXPECT_EQ(run.journal.eventsExcept({"window.runScript"}), Events{"app.runEnded"});
}

TEST(Entry, ASecondCopyHandsOverToTheRunningOneAndEndsWithStatusZero) {
  EntryRun run;
  run.anotherCopyRuns = true;
  EXPECT_EQ(run({"-url", "http://127.0.0.1:1/other"}), 0);
  EXPECT_EQ(run.journal.eventsExcept({"makeNotifier"}), (Events{"createApp", "app.handOver"}));
  EXPECT_EQ(records(run.err.str()), Events{startingRecord("http://127.0.0.1:1/other")});
  EXPECT_EQ(run.exitedWith, std::nullopt);
}

TEST(Entry, HiddenStartKeepsTheWindowInTheTrayWhileItsPageLoads) {
  for (const bool hidden : {false, true}) {
    EntryRun run;
    EXPECT_EQ(run(hidden ? std::vector<std::string>{"-hidden"} : std::vector<std::string>{}), 0);
    Events seen;
    for (const std::string& event : run.journal.events()) {
      if (event.starts_with("app.createWindow") || event == "window.hide" || event == "app.run")
        seen.push_back(event.substr(0, event.find(' ')));
    }
    const Events expected = hidden ? Events{"app.createWindow", "window.hide", "app.run"}
                                   : Events{"app.createWindow", "app.run"};
    EXPECT_EQ(seen, expected);
  }
}

TEST(Entry, AFailedRunLogsTheErrorAndEndsWithStatusOne) {
  EntryRun run;
  run.runResult = "error starting service 'notifications': notifications require a session bus";
  EXPECT_EQ(run({}), 1);
  EXPECT_EQ(run.exitedWith, 1);
  EXPECT_EQ(records(run.err.str()),
            (Events{startingRecord(unreachableSite),
                    "level=ERROR msg=app err=\"error starting service 'notifications': "
                    "notifications require a session bus\""}));
  EXPECT_EQ(run.out.str(), "");
}

}  // namespace
}  // namespace kv::client
