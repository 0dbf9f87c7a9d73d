// The page script's channel as the page owner reads it, in a real view: only the client's
// script world can post; a link goes to the owner's rule (here: off the site, to the browser);
// any other message reaches the window's handler as it was posted.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "../../unit/loopback_server.hpp"
#include "desktop/gtk/web/page_owner.hpp"
#include "desktop/gtk/web/web_context.hpp"
#include "main_loop.hpp"

namespace {

using kv::desktop::gtk::PageOwner;
using kv::test::spinUntil;

// Posts value (a script expression) on the channel, from the client's world or the page's.
void post(WebKitWebView* view, const std::string& value, bool clientWorld) {
  const std::string script =
      "try { window.webkit.messageHandlers.external.postMessage(" + value + "); } catch (e) {}";
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1,
                                      clientWorld ? kv::desktop::gtk::clientScriptWorld : nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

TEST(PageOwnerChannel, LinksGoToTheOwnersRuleOtherMessagesToTheWindow) {
  LoopbackServer server;
  server.server().Get("/", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("<title>site</title>", "text/html");
  });
  server.start();
  const std::string site = server.origin() + "/";

  struct Case {
    const char* what;
    std::string value;  // a script expression
    bool clientWorld;
    std::vector<std::string> toBrowser, messages;
  };
  const Case cases[] = {
      {"a link off the site", "'kv:open:https://news.test/a?b=1'", true,
       {"https://news.test/a?b=1"}, {}},
      {"the update button", "'kv:update'", true, {}, {"kv:update"}},
      {"a value that is no string, as JSON", "({n: 1})", true, {}, {"{\"n\":1}"}},
      {"a link posted by the page's own script", "'kv:open:https://news.test/'", false, {}, {}},
      {"a message over the limit", "'kv:' + 'x'.repeat(70000)", true, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> toBrowser, messages;
    WebKitWebView* view = WEBKIT_WEB_VIEW(g_object_ref_sink(webkit_web_view_new()));
    {
      PageOwner::Hooks hooks;
      hooks.openInBrowser = [&](const std::string& url) { toBrowser.push_back(url); };
      hooks.pageMessage = [&](const std::string& text) { messages.push_back(text); };
      PageOwner owner(site, nullptr, hooks);
      owner.attach(view);
      owner.clientLoads(site);
      webkit_web_view_load_uri(view, site.c_str());
      ASSERT_TRUE(spinUntil([&] { return !webkit_web_view_is_loading(view) &&
                                         g_strcmp0(webkit_web_view_get_title(view), "site") == 0; }));
      post(view, c.value, c.clientWorld);
      // Messages arrive in order: once the marker is in, what came before it is too.
      post(view, "'kv:marker'", true);
      ASSERT_TRUE(spinUntil([&] { return !messages.empty() && messages.back() == "kv:marker"; }));
      messages.pop_back();
      EXPECT_EQ(toBrowser, c.toBrowser);
      EXPECT_EQ(messages, c.messages);
    }
    g_object_unref(view);
  }
}

}  // namespace
