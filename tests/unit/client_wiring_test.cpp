/*
 * Checks how tray entries, page showing, closing and browser opening are wired together, without a
 * real desktop. Fakes write each call as a line into a journal, and the tests compare those lines,
 * so the order of calls counts as well as their content. Picking a tray entry runs through the
 * callbacks given to the tray builder and ends in the fake window or application. Two smaller
 * tests check the close handler and the holder of the browser function.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "client/latest_update.hpp"
#include "client/open_in_browser.hpp"
#include "client/show_page.hpp"
#include "client/tray_menu.hpp"
#include "client/update_action.hpp"
#include "fake_desktop.hpp"

namespace kv::client {
namespace {

using Events = std::vector<std::string>;

// The tray as the entry builds it, on a fake application.
struct TrayFixture {
  // The callbacks capture this fixture's address, so it must stay where it was built for as long
  // as entries are picked.
  explicit TrayFixture(std::string siteBase)
      : app(journal, desktop::AppSettings{}),
        window(app.createWindow(mainWindowSettings(siteBase))) {
    // Bound to the fake application, so that every address opened through the holder lands in the
    // journal.
    opener.bind([this](const std::string& url) { return app.openInBrowser(url); });
    journal.clear();
    const TrayMenu tray = buildTray(
        app, {.showPage = makeShowPage(window, siteBase),
              .openUpdate = [this, siteBase] { openUpdate(latestUpdate, opener, siteBase); },
              .quit = [this] { app.quit(); }});
    // The returned tray is a local that ends here; the pointer is to the menu's own item, as a
    // test below confirms.
    updateItem = &tray.updateItem;
  }

  // Clears the journal first, so the result holds this pick's calls and nothing from earlier ones.
  Events pick(std::size_t position) {
    journal.clear();
    app.menu().entry(position)->pick();
    return journal.events();
  }

  // Members are built in this order: the application needs the journal, and the window comes from
  // the application.
  fake::Journal journal;
  fake::FakeApp app;
  desktop::Window& window;
  LatestUpdate latestUpdate;
  OpenInBrowser opener;
  desktop::MenuItem* updateItem = nullptr;
};

TEST(TrayMenu, EachEntryCallsItsAction) {
  struct Case {
    std::size_t position;
    std::string label;
    Events calls;
  };
  const std::vector<Case> cases{
      {0, "Open KestraVane", {"window.show", "window.focus"}},
      {1, "Morning briefing", {"window.setUrl https://X/app/", "window.show", "window.focus"}},
      {2,
       "KV mode (Live TV)",
       {"window.setUrlWithSound https://X/app/?tv=1", "window.show", "window.focus"}},
      {3, "Macro", {"window.setUrl https://X/app/macro", "window.show", "window.focus"}},
      {4,
       "Subscribe to the 8:00 brief",
       {"window.setUrl https://X/app/?subscribe=1", "window.show", "window.focus"}},
      {5, "---", {}},
      {6, "Check for updates", {"open https://X/app/downloads"}},
      {7, "Quit KestraVane", {"app.quit"}},
  };
  TrayFixture fixture("https://X/app");
  // Stops the test on a mismatch, because the loop indexes the labels by the table's positions.
  ASSERT_EQ(fixture.app.menu().labels().size(), cases.size());
  for (const Case& c : cases) {
    EXPECT_EQ(fixture.app.menu().labels()[c.position], c.label);
    // A separator has no action to pick, so only its label is checked.
    if (c.label == "---") continue;
    EXPECT_EQ(fixture.pick(c.position), c.calls) << c.label;
  }
}

TEST(TrayMenu, UpdateEntryOpensTheKnownUpdateAsItIsElseTheDownloadsPage) {
  TrayFixture fixture("https://X");
  // The entry the update monitor relabels is the one whose pick opens the update.
  ASSERT_EQ(fixture.updateItem, fixture.app.menu().entry(6));
  EXPECT_EQ(fixture.pick(6), Events{"open https://X/downloads"});

  // The address holds a blank and a query on purpose: it must reach the browser without being
  // escaped or joined to the site's base.
  fixture.latestUpdate.store(std::make_shared<const rules::Update>(
      rules::Update{"0.37.0", "https://X/dl/Kestra Vane.tar.xz?a=b"}));
  EXPECT_EQ(fixture.pick(6), Events{"open https://X/dl/Kestra Vane.tar.xz?a=b"});

  fixture.latestUpdate.store(nullptr);  // a later check failed
  // The label still promises an update, yet the pick opens the downloads page: the stored update
  // decides, not the text shown.
  fixture.updateItem->setLabel("Update to v0.37.0");
  EXPECT_EQ(fixture.pick(6), Events{"open https://X/downloads"});
}

TEST(ShowPage, JoinsThePathUnchangedAndAlwaysShowsThenFocuses) {
  constexpr auto muted = PageSound::muted;
  constexpr auto withSound = PageSound::withSound;
  struct Case {
    std::string siteBase, path;
    PageSound sound;
    Events calls;
  };
  // An empty path loads nothing and just brings the window forward with its current page, whatever
  // the sound. With an empty base, "/" is still a path and is loaded as it is.
  const std::vector<Case> cases{
      {"https://X", "", muted, {"window.show", "window.focus"}},
      {"https://X", "", withSound, {"window.show", "window.focus"}},
      {"https://X",
       "/macro",
       muted,
       {"window.setUrl https://X/macro", "window.show", "window.focus"}},
      {"", "/", muted, {"window.setUrl /", "window.show", "window.focus"}},
      {"https://X/app",
       "/?tv=1",
       withSound,
       {"window.setUrlWithSound https://X/app/?tv=1", "window.show", "window.focus"}},
  };
  for (const Case& c : cases) {
    fake::Journal journal;
    fake::FakeWindow window(journal, {});
    makeShowPage(window, c.siteBase)(c.path, c.sound);
    EXPECT_EQ(journal.events(), c.calls) << c.siteBase << c.path;
  }
}

TEST(ShowPage, LiveTvBringsItsOpenSmallWindowForwardAndLeavesTheMainWindowAlone) {
  constexpr auto muted = PageSound::muted;
  constexpr auto withSound = PageSound::withSound;
  struct Case {
    bool smallWindowOpen;
    std::string path;
    PageSound sound;
    Events calls;
  };
  // With the small window open, Live TV leaves no main window call in the journal. With it closed,
  // the same path loads in the main window with sound.
  const std::vector<Case> cases{
      {true, "/?tv=1", withSound, {"liveTv.forward"}},
      {false,
       "/?tv=1",
       withSound,
       {"window.setUrlWithSound https://X/?tv=1", "window.show", "window.focus"}},
      // Only Live TV is the small window's page: every other page goes to the main window.
      {true, "/macro", muted, {"window.setUrl https://X/macro", "window.show", "window.focus"}},
      {true, "", muted, {"window.show", "window.focus"}},
  };
  for (const Case& c : cases) {
    fake::Journal journal;
    fake::FakeWindow window(journal, {});
    window.setLiveTvOpen(c.smallWindowOpen);
    makeShowPage(window, "https://X")(c.path, c.sound);
    EXPECT_EQ(journal.events(), c.calls) << c.smallWindowOpen << c.path;
  }
}

// A window that notes, when hidden, whether the close request was already cancelled.
class ProbeWindow final : public desktop::Window {
 public:
  void setUrl(const std::string&) override {}
  void setUrlWithSound(const std::string&) override {}
  void show() override {}
  void focus() override {}
  void focusWithToken(const std::string&) override {}
  // Reads the event at the moment of hiding, which records the order of the two steps and not just
  // that both happened.
  void hide() override { calls.push_back(closing->cancelled() ? "hide after cancel" : "hide"); }
  bool bringLiveTvForward() override { return false; }
  void runScript(const std::string&) override {}
  void onClosing(std::function<void(desktop::CloseEvent&)>) override {}
  void onPageMessage(std::function<void(const std::string&)>) override {}
  void onOpenInBrowser(std::function<void(const std::string&)>) override {}

  // Borrowed from the test, and must be set before hide() is called, which reads through it.
  desktop::CloseEvent* closing = nullptr;
  Events calls;
};

TEST(CloseToHide, HidesTheWindowThenCancelsTheClose) {
  ProbeWindow window;
  desktop::CloseEvent event;
  window.closing = &event;
  closeToHide(window)(event);
  // Had the handler cancelled first, the entry would read "hide after cancel".
  EXPECT_EQ(window.calls, Events{"hide"});
  EXPECT_TRUE(event.cancelled());
}

TEST(OpenInBrowserHolder, OpensNothingUntilBoundAndKeepsTheFirstBinding) {
  fake::Journal journal;
  OpenInBrowser opener;
  EXPECT_FALSE(opener.bound());
  // An error with a value means failure, so an unbound holder reports one instead of passing for
  // success.
  EXPECT_TRUE(opener("https://X").has_value());

  EXPECT_TRUE(opener.bind([&](const std::string& url) -> desktop::Error {
    journal.add("first " + url);
    return std::nullopt;
  }));
  // The second binding is turned down and its function dropped: the call below succeeds and
  // journals "first", where this one would have returned "refused".
  EXPECT_FALSE(opener.bind([&](const std::string& url) -> desktop::Error {
    journal.add("second " + url);
    return "refused";
  }));
  EXPECT_EQ(opener("https://X"), std::nullopt);
  EXPECT_EQ(journal.events(), Events{"first https://X"});
}

}  // namespace
}  // namespace kv::client
