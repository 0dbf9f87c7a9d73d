#pragma once
#include <functional>
#include <memory>
#include <thread>

namespace kv::desktop::gtk {

// Carries work to the UI thread (the thread that made the application) and keeps every
// caller from waiting forever: work is only carried while the main loop runs, and once the
// application shuts down every call returns at once without effect.
class UiThread final {
 public:
  UiThread();
  UiThread(const UiThread&) = delete;
  UiThread& operator=(const UiThread&) = delete;
  UiThread(UiThread&&) = delete;
  UiThread& operator=(UiThread&&) = delete;
  ~UiThread();

  bool isCurrent() const noexcept;
  // The main loop is about to run: from now on work from other threads is carried over.
  void open() noexcept;
  // Shutting down: queued work is dropped and callers waiting on it are released.
  void close() noexcept;
  bool isOpen() const noexcept;
  bool isClosed() const noexcept;

  // Runs work on the UI thread and waits for it; inline on the UI thread itself. Does
  // nothing from another thread before open() or after close().
  void call(const std::function<void()>& work);
  // Hands work to the UI thread without waiting (inline on the UI thread itself).
  void post(std::function<void()> work);
  // Hands work over even while closed: the shutdown itself travels this way.
  void postAlways(std::function<void()> work);

  struct State;

 private:
  std::thread::id uiThread_;
  std::shared_ptr<State> state_;
};

}  // namespace kv::desktop::gtk
