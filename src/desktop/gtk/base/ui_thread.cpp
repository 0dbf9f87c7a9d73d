#define G_LOG_DOMAIN "kv-base-ui-thread"
#include "desktop/gtk/base/ui_thread.hpp"

#include <glib.h>

#include <condition_variable>
#include <mutex>

#include "desktop/gtk/glib/caught.hpp"

namespace kv::desktop::gtk {

struct UiThread::State {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  bool closed = false;
};

namespace {

enum class JobStatus { pending, running, done, dropped };

// One piece of work on its way to the UI thread. Owned jointly by the source and, for a
// waited call, by the caller, so whichever lets go last frees it.
struct Job {
  std::shared_ptr<UiThread::State> state;
  std::function<void()> work;
  bool runWhenClosed = false;
  JobStatus status = JobStatus::pending;
};

gboolean runJob(gpointer data) noexcept {
  auto& job = **static_cast<std::shared_ptr<Job>*>(data);
  auto& state = *job.state;
  {
    std::lock_guard lock(state.mutex);
    if (job.status != JobStatus::pending || (state.closed && !job.runWhenClosed)) {
      job.status = JobStatus::dropped;
      state.changed.notify_all();
      return G_SOURCE_REMOVE;
    }
    job.status = JobStatus::running;
  }
  try {
    job.work();
  } catch (...) {
    // Work handed over from elsewhere must not unwind through the main loop.
    logCaught(G_LOG_DOMAIN, "work handed to the UI thread");
  }
  std::lock_guard lock(state.mutex);
  job.status = JobStatus::done;
  state.changed.notify_all();
  return G_SOURCE_REMOVE;
}

void freeJob(gpointer data) noexcept { delete static_cast<std::shared_ptr<Job>*>(data); }

// An idle source on the default context, always dispatched by the loop. Not
// g_main_context_invoke: when no thread owns the context yet (before gtk_main), it would run
// the work at once on the calling thread, which for GTK is the wrong one.
void enqueue(const std::shared_ptr<Job>& job) {
  g_idle_add_full(G_PRIORITY_DEFAULT, runJob, new std::shared_ptr<Job>(job), freeJob);
}

void runInline(const std::function<void()>& work) noexcept {
  try {
    work();
  } catch (...) {
    logCaught(G_LOG_DOMAIN, "work run on the UI thread");
  }
}

}  // namespace

UiThread::UiThread() : uiThread_(std::this_thread::get_id()), state_(std::make_shared<State>()) {}

UiThread::~UiThread() { close(); }

bool UiThread::isCurrent() const noexcept { return std::this_thread::get_id() == uiThread_; }

void UiThread::open() noexcept {
  std::lock_guard lock(state_->mutex);
  if (!state_->closed) state_->open = true;
}

void UiThread::close() noexcept {
  std::lock_guard lock(state_->mutex);
  state_->closed = true;
  state_->open = false;
  state_->changed.notify_all();
}

bool UiThread::isOpen() const noexcept {
  std::lock_guard lock(state_->mutex);
  return state_->open;
}

bool UiThread::isClosed() const noexcept {
  std::lock_guard lock(state_->mutex);
  return state_->closed;
}

void UiThread::call(const std::function<void()>& work) {
  if (isCurrent()) {
    if (!isClosed()) runInline(work);
    return;
  }
  auto job = std::make_shared<Job>();
  job->state = state_;
  job->work = work;
  std::unique_lock lock(state_->mutex);
  if (!state_->open) return;
  enqueue(job);
  state_->changed.wait(lock, [&] {
    return job->status == JobStatus::done || job->status == JobStatus::dropped ||
           (state_->closed && job->status == JobStatus::pending);
  });
  // A job that never started is dropped here, so the loop cannot run it after we left.
  if (job->status == JobStatus::pending) job->status = JobStatus::dropped;
}

void UiThread::post(std::function<void()> work) {
  if (isCurrent()) {
    if (!isClosed()) runInline(work);
    return;
  }
  auto job = std::make_shared<Job>();
  job->state = state_;
  job->work = std::move(work);
  std::lock_guard lock(state_->mutex);
  if (state_->open) enqueue(job);
}

void UiThread::postAlways(std::function<void()> work) {
  auto job = std::make_shared<Job>();
  job->state = state_;
  job->work = std::move(work);
  job->runWhenClosed = true;
  enqueue(job);
}

}  // namespace kv::desktop::gtk
