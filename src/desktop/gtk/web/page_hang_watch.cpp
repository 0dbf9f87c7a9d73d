#define G_LOG_DOMAIN "kv-web-page-hang-watch"
#include "desktop/gtk/web/page_hang_watch.hpp"

#include <algorithm>
#include <utility>

#include "desktop/gtk/glib/signal.hpp"
#include "desktop/gtk/web/web_context.hpp"
#include "rules/page_recovery.hpp"

namespace kv::desktop::gtk {

namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;

constexpr guint tickSeconds = 2;

long long secondsOf(milliseconds time) { return static_cast<long long>(time.count() / 1000); }

}  // namespace

PageHangWatch::PageHangWatch(WebKitWebView* view, Hooks hooks)
    : view_(view), hooks_(std::move(hooks)) {
  signals_.push_back(
      connect(view_, "notify::is-web-process-responsive", [this](WebKitWebView*, GParamSpec*) {
        engineSays(webkit_web_view_get_is_web_process_responsive(view_));
      }));
  // A new web process (after a crash or our own reload) owes no answer of the old one.
  signals_.push_back(connect(view_, "web-process-terminated",
                             [this](WebKitWebView*, WebKitWebProcessTerminationReason) {
                               if (question_) g_cancellable_cancel(question_.get());
                               question_.reset();
                             }));
  ticker_ = SourceId(g_timeout_add_seconds(
      tickSeconds,
      +[](gpointer self) noexcept -> gboolean {
        static_cast<PageHangWatch*>(self)->tick();
        return G_SOURCE_CONTINUE;
      },
      this));
}

PageHangWatch::~PageHangWatch() {
  if (question_) g_cancellable_cancel(question_.get());
}

void PageHangWatch::tick() {
  if (!question_) ask();
  if (!silentSince_) return;
  const auto now = Clock::now();
  const auto from = std::max(*silentSince_, waitedAt_.value_or(*silentSince_));
  const bool shown = hooks_.windowShown && hooks_.windowShown();
  const kv::rules::HangFacts facts{duration_cast<milliseconds>(now - from), shown,
                                   reloadedThisHang_};
  switch (kv::rules::pageHangAction(facts)) {
    case kv::rules::HangAction::showBar:
      if (!barShown_)
        g_debug("not responding bar shown: no answer from the page for %lld s",
                secondsOf(facts.silentFor));
      setBar(true);
      break;
    case kv::rules::HangAction::reload:
      g_debug("page reloaded: no answer for %lld s while the window is hidden",
              secondsOf(facts.silentFor));
      endAndReload();
      break;
    case kv::rules::HangAction::none:
      // Hidden while the bar was up: nobody sees it, and showing the window asks again.
      if (!shown) setBar(false);
      break;
  }
}

void PageHangWatch::ask() {
  question_.reset(g_cancellable_new());
  if (!silentSince_) silentSince_ = Clock::now();
  // A question cancelled since (the watch is gone, or its web process ended) comes back as
  // cancelled and touches nothing of the watch.
  webkit_web_view_evaluate_javascript(view_, "0", -1, clientScriptWorld, nullptr, question_.get(),
                                      onAnswer, this);
}

void PageHangWatch::onAnswer(GObject* view, GAsyncResult* result, gpointer self) noexcept {
  GError* error = nullptr;
  if (JSCValue* value =
          webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error))
    g_object_unref(value);
  const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  if (error) g_error_free(error);
  // Cancelled: the watch is gone or asked the question of a web process that has ended.
  if (cancelled) return;
  // Any other outcome, a value or an error from the page, came from a web process that
  // answered.
  static_cast<PageHangWatch*>(self)->answered();
}

void PageHangWatch::answered() {
  question_.reset();
  if (silentSince_ && (barShown_ || reloadedThisHang_ || waitedAt_)) g_debug("page answers again");
  silentSince_.reset();
  waitedAt_.reset();
  reloadedThisHang_ = false;
  setBar(false);
}

void PageHangWatch::engineSays(bool responsive) {
  g_debug("web process %s, says WebKit", responsive ? "responsive" : "not responsive");
  // WebKit's verdict is a later start than our question's; it only ever adds silence.
  if (!responsive && !silentSince_) silentSince_ = Clock::now();
}

bool PageHangWatch::answering() const noexcept {
  return !barShown_ && !(silentSince_ && Clock::now() - *silentSince_ > std::chrono::seconds(1));
}

void PageHangWatch::wait() {
  g_debug("not responding bar closed: the user waits");
  waitedAt_ = Clock::now();
  setBar(false);
}

void PageHangWatch::reload() {
  g_debug("page reloaded: the user asked while it did not answer");
  endAndReload();
}

void PageHangWatch::endAndReload() {
  reloadedThisHang_ = true;
  setBar(false);
  if (question_) g_cancellable_cancel(question_.get());
  question_.reset();
  // The stuck process answers nothing, a reload included: it goes first.
  webkit_web_view_terminate_web_process(view_);
  webkit_web_view_reload(view_);
}

void PageHangWatch::setBar(bool shown) {
  if (shown == barShown_) return;
  barShown_ = shown;
  if (!shown && silentSince_) g_debug("not responding bar hidden");
  if (hooks_.showBar) hooks_.showBar(shown);
}

}  // namespace kv::desktop::gtk
