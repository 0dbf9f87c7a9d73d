/*
 * Wraps a web view in an offscreen window and turns WebKit's callbacks into blocking calls: each
 * call starts something, then runs the main loop until a flag set by a callback says it is
 * finished or the patience runs out. Loading waits on a flag in the private state, evaluation on a
 * small record shared with its callback. Messages from the page collect in one list. The calls
 * that return messages empty that list, act, and then post a marker behind the page's own
 * messages, so whatever stands before the marker is the answer.
 */
#include "web_page.hpp"

#include "main_loop.hpp"

#include "desktop/gtk/web/web_context.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <functional>

namespace {

// Long enough for a cold web process on a loaded machine; a hang becomes a failure.
constexpr auto kPatience = std::chrono::seconds(60);

// Posted after a script has run: messages keep their order, so once this one is in, every
// message the script posted is in too.
constexpr std::string_view kSyncMessage = "kv-test:sync";

bool spinUntil(const std::function<bool()>& done) { return kv::test::spinUntil(done, kPatience); }

// A string comes back without quotes and anything else as JSON, so the number 0 and the string "0"
// both read as 0. A null text becomes an empty string, because std::string cannot be built from a
// null pointer.
std::string textOf(JSCValue* value) {
  gchar* text =
      jsc_value_is_string(value) ? jsc_value_to_string(value) : jsc_value_to_json(value, 0);
  std::string out = text != nullptr ? text : "";
  g_free(text);
  return out;
}

// Held jointly by the waiting evaluate call and the callback, whichever finishes last.
struct Pending {
  bool done = false;
  WebPage::Result result;
};

// GLib calls this from C code, through which no exception may pass, hence noexcept.
void onEvaluated(GObject* source, GAsyncResult* async, gpointer data) noexcept {
  // Owns one reference, so a late answer after a time-out still lands somewhere valid.
  const std::unique_ptr<std::shared_ptr<Pending>> holder(
      static_cast<std::shared_ptr<Pending>*>(data));
  Pending& pending = **holder;
  GError* error = nullptr;
  // Null means that the script threw or could not be run, and the error then carries the message.
  // A value that is returned belongs to the caller and is released below.
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), async, &error);
  if (value != nullptr) {
    pending.result.ok = true;
    pending.result.value = textOf(value);
    g_object_unref(value);
  } else {
    pending.result.error = error != nullptr ? error->message : "evaluation failed";
    g_clear_error(&error);
  }
  pending.done = true;
}

}  // namespace

// The signal handlers hold this object's plain address, so it lives on the heap and stays put for
// as long as they are connected. The context is owned here; the view belongs to the window that
// contains it, and the manager is borrowed from the view.
struct WebPage::Private {
  WebKitWebContext* context = nullptr;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitUserContentManager* manager = nullptr;
  gulong messageHandler = 0;
  gulong loadHandler = 0;
  gulong dialogHandler = 0;
  std::vector<std::string> posts;
  bool loaded = false;

  // Runs inside whichever wait is turning the main loop, so messages can arrive during any call.
  // The value is borrowed from the message and must not be released here.
  static void onMessage(WebKitUserContentManager*, WebKitJavascriptResult* message,
                        gpointer data) noexcept {
    static_cast<Private*>(data)->posts.push_back(
        textOf(webkit_javascript_result_get_js_value(message)));
  }

  // A dialog would block the page (and the test) until someone answered it.
  static gboolean onDialog(WebKitWebView*, WebKitScriptDialog*, gpointer) noexcept { return TRUE; }

  static void onLoad(WebKitWebView*, WebKitLoadEvent event, gpointer data) noexcept {
    if (event == WEBKIT_LOAD_FINISHED) static_cast<Private*>(data)->loaded = true;
  }
};

WebPage::WebPage() : self_(std::make_unique<Private>()) {
  // Ephemeral: the tests leave no cache or storage behind.
  self_->context = webkit_web_context_new_ephemeral();
  self_->view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(self_->context));
  self_->manager = webkit_web_view_get_user_content_manager(self_->view);
  // Connected before the channel is registered, so no message can slip in unheard. The signal's
  // detail, the registered name and the name used in syncedPosts must all be the same word.
  self_->messageHandler = g_signal_connect(self_->manager, "script-message-received::external",
                                           G_CALLBACK(Private::onMessage), self_.get());
  webkit_user_content_manager_register_script_message_handler_in_world(
      self_->manager, "external", kv::desktop::gtk::clientScriptWorld);
  self_->loadHandler =
      g_signal_connect(self_->view, "load-changed", G_CALLBACK(Private::onLoad), self_.get());
  self_->dialogHandler =
      g_signal_connect(self_->view, "script-dialog", G_CALLBACK(Private::onDialog), nullptr);

  // Showing the offscreen window realizes the view without a visible window, which gives it the
  // GdkWindow that clicks are sent to. The size also sets the page's viewport: a button outside
  // 800 by 600 could not be hit.
  self_->window = gtk_offscreen_window_new();
  gtk_window_set_default_size(GTK_WINDOW(self_->window), 800, 600);
  gtk_container_add(GTK_CONTAINER(self_->window), GTK_WIDGET(self_->view));
  gtk_widget_show_all(self_->window);
}

// Handlers are disconnected while the manager and the view still exist, since both go away with
// the window.
WebPage::~WebPage() {
  g_signal_handler_disconnect(self_->manager, self_->messageHandler);
  g_signal_handler_disconnect(self_->view, self_->loadHandler);
  g_signal_handler_disconnect(self_->view, self_->dialogHandler);
  gtk_widget_destroy(self_->window);
  g_object_unref(self_->context);
}

bool WebPage::load(std::string_view html, const char* address) {
  // Left true by an earlier load, the flag would end the wait before the new document is in.
  self_->loaded = false;
  // WebKit expects a terminated C string here, which a string_view does not promise.
  const std::string text(html);
  webkit_web_view_load_html(self_->view, text.c_str(), address);
  return spinUntil([this] { return self_->loaded; });
}

WebPage::Result WebPage::evaluate(std::string_view script, World world) {
  auto pending = std::make_shared<Pending>();
  // The length is passed along, so the script needs no terminator. The callback receives a heap
  // copy of the shared pointer and deletes it.
  webkit_web_view_evaluate_javascript(
      self_->view, script.data(), static_cast<gssize>(script.size()),
      world == World::client ? kv::desktop::gtk::clientScriptWorld : nullptr, nullptr, nullptr,
      onEvaluated, new std::shared_ptr<Pending>(pending));
  if (!spinUntil([&] { return pending->done; })) {
    Result late;
    late.error = "no answer from the page in time";
    return late;
  }
  return pending->result;
}

namespace {

void sendButton(GtkWidget* view, GdkEventType type, double x, double y) {
  GdkEvent* event = gdk_event_new(type);
  // The event gives up a reference on its window when freed, so it takes one here.
  event->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(view)));
  event->button.send_event = FALSE;
  event->button.time = GDK_CURRENT_TIME;
  event->button.x = x;
  event->button.y = y;
  event->button.button = 1;
  event->button.state = type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0;
  gdk_event_set_device(
      event, gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(view))));
  gtk_widget_event(view, event);
  gdk_event_free(event);
}

}  // namespace

std::vector<std::string> WebPage::userClick(const std::string& selector) {
  // The selector is dumped as JSON, which quotes and escapes it into a valid script string. The
  // rectangle is measured from the viewport's corner, as the event's coordinates are: an element
  // at left 10 with width 100 is clicked at x = 60. The click list is emptied in the same script,
  // so older clicks do not count.
  const Result where =
      evaluate("(function () { window.clicks = []; var r = document.querySelector(" +
               nlohmann::json(selector).dump() +
               ").getBoundingClientRect(); return JSON.stringify([r.left + r.width / 2,"
               " r.top + r.height / 2]); })()");
  EXPECT_TRUE(where.ok) << where.error;
  // Parsing without exceptions turns bad text into a discarded value. A selector that matches
  // nothing makes the script throw, leaves the text empty and so ends in the failure below.
  const auto point = nlohmann::json::parse(where.value, nullptr, false);
  if (!point.is_array() || point.size() != 2) {
    ADD_FAILURE() << "no place to click for " << selector;
    return {};
  }
  self_->posts.clear();
  GtkWidget* view = GTK_WIDGET(self_->view);
  const double x = point[0].get<double>(), y = point[1].get<double>();
  sendButton(view, GDK_BUTTON_PRESS, x, y);
  sendButton(view, GDK_BUTTON_RELEASE, x, y);
  // The web process handles the click in its own time, so the page is asked again and again; a
  // failed evaluation counts as not yet clicked.
  const bool clicked = spinUntil([this] {
    const Result count = evaluate("window.clicks.length");
    return count.ok && count.value != "0";
  });
  EXPECT_TRUE(clicked) << "the page saw no click on " << selector;
  return syncedPosts();
}

std::vector<std::string> WebPage::postsFrom(std::string_view script) {
  self_->posts.clear();
  const Result run = evaluate(script);
  // This does not stop the call, so messages posted before a script threw are still returned.
  EXPECT_TRUE(run.ok) << run.error;
  return syncedPosts();
}

std::vector<std::string> WebPage::syncedPosts() {
  const Result sync = evaluate(
      "window.webkit.messageHandlers.external.postMessage('" + std::string(kSyncMessage) + "'); 0",
      World::client);
  EXPECT_TRUE(sync.ok) << sync.error;
  const auto isSync = [](const std::string& post) { return post == kSyncMessage; };
  // The script's answer and its message arrive separately, so a finished evaluation does not prove
  // that the marker is in the list yet.
  const bool synced =
      spinUntil([&] { return std::any_of(self_->posts.begin(), self_->posts.end(), isSync); });
  EXPECT_TRUE(synced) << "the page's messages did not arrive";
  // With a, b and the marker in the list, this returns a and b. If the marker never came, the
  // search ends at the end of the list and everything received is returned.
  std::vector<std::string> posted(self_->posts.begin(),
                                  std::find_if(self_->posts.begin(), self_->posts.end(), isSync));
  return posted;
}
