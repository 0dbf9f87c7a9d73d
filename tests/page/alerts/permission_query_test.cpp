// What a page learns of its notification permission, in real WebKitGTK.
#include "desktop/gtk/alerts/permission_query.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "desktop/gtk/alerts/page_alerts.hpp"
#include "main_loop.hpp"

namespace kv::desktop::gtk {
namespace {

using kv::test::spinUntil;

// The query's state and Notification.permission, side by side, on a page at address.
std::string permissionsSeenAt(WebKitWebView* view, const char* address) {
  // Set by the signal handler through a plain pointer, as a C callback cannot capture it.
  bool loaded = false;
  const gulong handler = g_signal_connect(
      view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer done) {
        if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(done) = true;
      }),
      &loaded);
  // The markup is handed over directly and address serves as its base, so the page has that origin
  // without a server listening there.
  webkit_web_view_load_html(view, "<p>page</p>", address);
  spinUntil([&] { return loaded; });
  // The handler points at a local variable, and the view is loaded again for the next case, so it
  // must not outlive this call.
  g_signal_handler_disconnect(view, handler);
  std::string seen;
  bool done = false;
  // Bundles both results into the one data pointer the callback gets.
  struct Out {
    std::string* seen;
    bool* done;
  } out{&seen, &done};
  // The script runs as the body of an async function, so it may await the query, and its returned
  // string arrives as the result.
  webkit_web_view_call_async_javascript_function(
      view,
      "const query = await navigator.permissions.query({name: 'notifications'});"
      "return query.state + ' ' + Notification.permission;",
      -1, nullptr, nullptr, nullptr, nullptr,
      +[](GObject* view, GAsyncResult* result, gpointer data) {
        auto* out = static_cast<Out*>(data);
        GError* error = nullptr;
        // The finish call hands over a reference to the value, released below with the copied
        // text. A failure is put into the result as "error: ...", so the test's comparison shows
        // its message.
        if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
                WEBKIT_WEB_VIEW(view), result, &error)) {
          char* text = jsc_value_to_string(value);
          *out->seen = text;
          g_free(text);
          g_object_unref(value);
        } else {
          *out->seen = std::string("error: ") + (error ? error->message : "");
          g_clear_error(&error);
        }
        *out->done = true;
      },
      &out);
  // Waiting here keeps out, seen and done alive until the callback has written to them.
  spinUntil([&] { return done; });
  return seen;
}

// Loads the same markup under the granted site's origin and under another one, and compares the
// two permission interfaces on each.
TEST(NotificationQueries, AnswerWhatNotificationPermissionSays) {
  const std::string site = "http://127.0.0.1:8765";
  // Not an ephemeral context: WebKit asks no permission questions of those. Its data in a
  // folder of its own.
  GCharPtr folder(g_dir_make_tmp("kv-permissions-XXXXXX", nullptr));
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", folder.get(), "base-cache-directory", folder.get(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  // The grant is made on the context before a view uses it.
  PageAlerts::grantSite(context, site);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
  // A new widget has a floating reference; sinking it gives the test one of its own to release at
  // the end.
  g_object_ref_sink(view);
  SignalConnection answers = answerNotificationQueries(view, site);
  struct Case {
    const char* address;
    const char* seen;
  };
  // The second address differs in its host, so the grant does not cover it. The query calls the
  // undecided state "prompt" where Notification.permission calls it "default".
  const Case cases[] = {
      {"http://127.0.0.1:8765/chat", "granted granted"},
      {"http://127.0.0.2:8765/other", "prompt default"},
  };
  for (const auto& c : cases) EXPECT_EQ(permissionsSeenAt(view, c.address), c.seen) << c.address;
  // Disconnects the answers while the view they are attached to still exists.
  answers = {};
  g_object_unref(view);
  g_object_unref(context);
}

}  // namespace
}  // namespace kv::desktop::gtk
