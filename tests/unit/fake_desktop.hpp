#pragma once
// A recording stand-in for the desktop ports: every call lands in one journal, in order, as
// a short text ("window.setUrl https://X/macro"), so tests compare whole sequences. Safe
// from any thread; objects live as long as their FakeApp.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "desktop/app.hpp"
#include "desktop/notifier.hpp"

namespace kv::fake {

class Journal {
 public:
  void add(std::string event) {
    {
      std::lock_guard lock(mutex_);
      if (countsOnly_) {
        auto counted = counts_.try_emplace(std::move(event), 0).first;
        ++counted->second;
      } else {
        events_.push_back(std::move(event));
      }
    }
    changed_.notify_all();
  }

  // From now on keeps only a count per event, not the sequence: for runs so long that the
  // whole journal would itself be what grows. events() stays empty; count() and waitFor work.
  void keepCountsOnly() {
    std::lock_guard lock(mutex_);
    countsOnly_ = true;
  }

  std::vector<std::string> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

  // The events without those that start with one of the prefixes.
  std::vector<std::string> eventsExcept(std::vector<std::string_view> prefixes) const {
    std::vector<std::string> kept;
    for (std::string& event : events()) {
      bool drop = false;
      for (std::string_view prefix : prefixes) drop = drop || event.starts_with(prefix);
      if (!drop) kept.push_back(std::move(event));
    }
    return kept;
  }

  std::size_t count(std::string_view event) const {
    std::lock_guard lock(mutex_);
    return countLocked(event);
  }

  void clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
    counts_.clear();
  }

  // Waits until the journal holds `event` at least `times` times. The limit only keeps a
  // broken build from hanging the test run; it is not a speed requirement.
  bool waitFor(std::string_view event, std::size_t times = 1) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30),
                             [&] { return countLocked(event) >= times; });
  }

 private:
  std::size_t countLocked(std::string_view event) const {
    std::size_t n = 0;
    for (const std::string& e : events_) n += e == event;
    if (const auto counted = counts_.find(event); counted != counts_.end()) n += counted->second;
    return n;
  }

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::string> events_;
  bool countsOnly_ = false;
  std::map<std::string, std::size_t, std::less<>> counts_;
};

class FakeWindow final : public desktop::Window {
 public:
  FakeWindow(Journal& journal, desktop::WindowSettings settings)
      : journal_(journal), settings_(std::move(settings)) {}

  void setUrl(const std::string& url) override { journal_.add("window.setUrl " + url); }
  void setUrlWithSound(const std::string& url) override {
    journal_.add("window.setUrlWithSound " + url);
  }
  void show() override { journal_.add("window.show"); }
  void focus() override { journal_.add("window.focus"); }
  void focusWithToken(const std::string& token) override {
    journal_.add("window.focus token=" + token);
  }
  void hide() override { journal_.add("window.hide"); }
  // Noted only when a Live TV window is open to come forward.
  bool bringLiveTvForward() override {
    {
      std::lock_guard lock(mutex_);
      if (!liveTvOpen_) return false;
    }
    journal_.add("liveTv.forward");
    return true;
  }
  // Whether a small Live TV window is open, for bringLiveTvForward.
  void setLiveTvOpen(bool open) {
    std::lock_guard lock(mutex_);
    liveTvOpen_ = open;
  }
  void runScript(const std::string& script) override {
    {
      std::lock_guard lock(mutex_);
      lastScript_ = script;
    }
    journal_.add("window.runScript");
  }
  void onClosing(std::function<void(desktop::CloseEvent&)> hook) override {
    std::lock_guard lock(mutex_);
    hooks_.push_back(std::move(hook));
    journal_.add("window.onClosing");
  }
  void onPageMessage(std::function<void(const std::string&)> handler) override {
    std::lock_guard lock(mutex_);
    pageMessage_ = std::move(handler);
    journal_.add("window.onPageMessage");
  }
  void onOpenInBrowser(std::function<void(const std::string&)> handler) override {
    std::lock_guard lock(mutex_);
    openInBrowser_ = std::move(handler);
    journal_.add("window.onOpenInBrowser");
  }

  // The window sends an address to the browser (a navigation, a new window, a link).
  void sendToBrowser(const std::string& url) {
    std::function<void(const std::string&)> handler;
    {
      std::lock_guard lock(mutex_);
      handler = openInBrowser_;
    }
    if (handler) handler(url);
  }

  // The client's page script posts a message on the host channel.
  void postMessage(const std::string& message) {
    std::function<void(const std::string&)> handler;
    {
      std::lock_guard lock(mutex_);
      handler = pageMessage_;
    }
    if (handler) handler(message);
  }

  // A close request as the shell raises it: every hook in order; true when one cancelled.
  bool requestClose() {
    journal_.add("window.closeRequest");
    std::vector<std::function<void(desktop::CloseEvent&)>> hooks;
    {
      std::lock_guard lock(mutex_);
      hooks = hooks_;
    }
    desktop::CloseEvent event;
    for (auto& hook : hooks) {
      hook(event);
      if (event.cancelled()) break;
    }
    return event.cancelled();
  }

  const desktop::WindowSettings& settings() const { return settings_; }
  std::string lastScript() const {
    std::lock_guard lock(mutex_);
    return lastScript_;
  }

 private:
  Journal& journal_;
  const desktop::WindowSettings settings_;
  mutable std::mutex mutex_;
  std::string lastScript_;
  bool liveTvOpen_ = false;
  std::vector<std::function<void(desktop::CloseEvent&)>> hooks_;
  std::function<void(const std::string&)> pageMessage_;
  std::function<void(const std::string&)> openInBrowser_;
};

class FakeMenuItem final : public desktop::MenuItem {
 public:
  FakeMenuItem(Journal& journal, std::string label) : journal_(journal), label_(std::move(label)) {}

  void setLabel(const std::string& label) override {
    {
      std::lock_guard lock(mutex_);
      label_ = label;
    }
    journal_.add("item.setLabel " + label);
  }
  void onPick(std::function<void()> action) override {
    std::string label;
    {
      std::lock_guard lock(mutex_);
      action_ = std::move(action);
      label = label_;
    }
    journal_.add("item.onPick " + label);
  }

  // The user picks the entry: its action runs on the caller's thread.
  void pick() {
    std::function<void()> action;
    {
      std::lock_guard lock(mutex_);
      action = action_;
    }
    if (action) action();
  }
  std::string label() const {
    std::lock_guard lock(mutex_);
    return label_;
  }

 private:
  Journal& journal_;
  mutable std::mutex mutex_;
  std::string label_;
  std::function<void()> action_;
};

class FakeMenu final : public desktop::Menu {
 public:
  explicit FakeMenu(Journal& journal) : journal_(journal) {}

  desktop::MenuItem& addEntry(const std::string& label) override {
    journal_.add("menu.addEntry " + label);
    std::lock_guard lock(mutex_);
    return entries_.emplace_back(std::make_unique<FakeMenuItem>(journal_, label)).operator*();
  }
  void addSeparator() override {
    journal_.add("menu.addSeparator");
    std::lock_guard lock(mutex_);
    entries_.emplace_back(nullptr);
  }
  void refresh() override { journal_.add("menu.refresh"); }

  // The labels in order, "---" for a separator.
  std::vector<std::string> labels() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> labels;
    for (const auto& entry : entries_) labels.push_back(entry ? entry->label() : "---");
    return labels;
  }
  // The entry at a position of labels(); nullptr for a separator.
  FakeMenuItem* entry(std::size_t position) const {
    std::lock_guard lock(mutex_);
    return position < entries_.size() ? entries_[position].get() : nullptr;
  }

 private:
  Journal& journal_;
  mutable std::mutex mutex_;
  std::deque<std::unique_ptr<FakeMenuItem>> entries_;
};

class FakeTray final : public desktop::Tray {
 public:
  explicit FakeTray(Journal& journal) : journal_(journal) {}

  void setIcon(std::span<const unsigned char> png,
               std::span<const unsigned char> largePng) override {
    journal_.add("tray.setIcon " + std::to_string(png.size()) + " bytes, large " +
                 std::to_string(largePng.size()) + " bytes");
  }
  void setTooltip(const std::string& text) override { journal_.add("tray.setTooltip " + text); }
  void attach(desktop::Menu&) override { journal_.add("tray.attach"); }

 private:
  Journal& journal_;
};

class FakeNotifier final : public desktop::Notifier {
 public:
  explicit FakeNotifier(Journal& journal, desktop::Error notifyResult = std::nullopt)
      : journal_(journal), notifyResult_(std::move(notifyResult)) {}

  std::string name() const override { return "notifications"; }
  desktop::Error start() override {
    journal_.add("notifier.start");
    return std::nullopt;
  }
  void stop() override { journal_.add("notifier.stop"); }
  desktop::Error notify(const std::string& id, const std::string& title, const std::string& body,
                        std::function<void()> onClick) override {
    {
      std::lock_guard lock(mutex_);
      clicks_[id] = std::move(onClick);  // kept even when notifyResult_ is an error
    }
    journal_.add("notify " + id + " | " + title + " | " + body);
    return notifyResult_;
  }
  // The user clicks the bubble notify() showed with this id; false when it is not clickable.
  bool click(const std::string& id) {
    std::function<void()> onClick;
    {
      std::lock_guard lock(mutex_);
      if (const auto found = clicks_.find(id); found != clicks_.end()) onClick = found->second;
    }
    if (!onClick) return false;
    onClick();
    return true;
  }
  void post(desktop::Alert alert) override {
    journal_.add("post " + alert.id + " | " + alert.title + " | " + alert.body);
  }
  void withdraw(const std::string& id) override { journal_.add("withdraw " + id); }

 private:
  Journal& journal_;
  const desktop::Error notifyResult_;
  std::mutex mutex_;
  std::map<std::string, std::function<void()>> clicks_;  // id -> its bubble's onClick
};

class FakeApp final : public desktop::App {
 public:
  // Runs inside run(), standing in for the user's time with the running application.
  using RunHook = std::function<void(FakeApp&)>;

  FakeApp(Journal& journal, desktop::AppSettings settings, RunHook whileRunning = {},
          desktop::Error runResult = std::nullopt, desktop::Error openResult = std::nullopt,
          bool anotherCopyRuns = false)
      : journal_(journal),
        settings_(std::move(settings)),
        whileRunning_(std::move(whileRunning)),
        runResult_(std::move(runResult)),
        openResult_(std::move(openResult)),
        anotherCopyRuns_(anotherCopyRuns) {}

  desktop::Error openInBrowser(const std::string& url) override {
    journal_.add("open " + url);
    return openResult_;
  }
  bool handOverToRunningCopy() override {
    if (anotherCopyRuns_) journal_.add("app.handOver");
    return anotherCopyRuns_;
  }
  desktop::Window& createWindow(const desktop::WindowSettings& settings) override {
    journal_.add("app.createWindow " + settings.name + " " + settings.url);
    windows_.push_back(std::make_unique<FakeWindow>(journal_, settings));
    return *windows_.back();
  }
  desktop::Tray& createTray() override {
    journal_.add("app.createTray");
    trays_.push_back(std::make_unique<FakeTray>(journal_));
    return *trays_.back();
  }
  desktop::Menu& createMenu() override {
    journal_.add("app.createMenu");
    menus_.push_back(std::make_unique<FakeMenu>(journal_));
    return *menus_.back();
  }
  void quit() override { journal_.add("app.quit"); }
  desktop::Error run() override {
    journal_.add("app.run");
    if (whileRunning_) whileRunning_(*this);
    journal_.add("app.runEnded");
    return runResult_;
  }

  // The page posts a message on the host channel of the main window.
  void postMessage(const std::string& message) const { window().postMessage(message); }
  // A second start rings the running copy.
  void activate(const std::string& activationToken) const { settings_.onActivate(activationToken); }
  // The desktop's launcher asks for one of its shortcuts.
  bool launcherAction(const std::string& action, const std::string& activationToken) const {
    return settings_.onAction(action, activationToken);
  }

  const desktop::AppSettings& settings() const { return settings_; }
  FakeWindow& window() const { return *windows_.at(0); }
  FakeMenu& menu() const { return *menus_.at(0); }
  std::size_t windowCount() const { return windows_.size(); }

 private:
  Journal& journal_;
  const desktop::AppSettings settings_;
  const RunHook whileRunning_;
  const desktop::Error runResult_;
  const desktop::Error openResult_;
  const bool anotherCopyRuns_;
  // Made before run(), read after: no lock needed once the application runs.
  std::vector<std::unique_ptr<FakeWindow>> windows_;
  std::vector<std::unique_ptr<FakeTray>> trays_;
  std::vector<std::unique_ptr<FakeMenu>> menus_;
};

}  // namespace kv::fake
