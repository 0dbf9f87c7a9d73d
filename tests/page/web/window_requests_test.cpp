// What the adapter learns of a window.open in real WebKitGTK: whether the request named
// window features, and whether the page's top document or a frame asked.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

#include "desktop/gtk/web/window_requests.hpp"
#include "main_loop.hpp"
#include "rules/origin.hpp"

namespace {

using kv::desktop::gtk::WindowRequests;
using kv::test::spinUntil;

// A site page with buttons in its own document and one in a frame; each opens its data-open
// address with its data-features on a click, or an empty window the test fills later.
constexpr char kPage[] = R"html(<!doctype html>
<html><body style="margin:0">
<script>
function opener(features) {
  return function (event) {
    var button = event.target;
    window.clicked = (window.clicked || 0) + 1;
    if (features) window.open(button.dataset.open, "signin", features);
    else window.open(button.dataset.open);
  };
}
</script>
<button id="popup" style="position:absolute;left:0;top:0;width:200px;height:60px"
 data-open="http://idp.test/auth" onclick="opener('width=400,height=500')(event)">popup</button>
<button id="tab" style="position:absolute;left:0;top:80px;width:200px;height:60px"
 data-open="http://news.test/" onclick="opener('')(event)">tab</button>
<iframe id="frame" style="position:absolute;left:0;top:160px;width:200px;height:60px;border:0"
 srcdoc="<body style='margin:0'><button style='width:200px;height:60px'
 onclick='window.parent.clicked=(window.parent.clicked||0)+1;window.open(&quot;http://idp.test/auth&quot;,&quot;signin&quot;,&quot;width=400&quot;)'>frame</button></body>"></iframe>
<button id="site-popup" style="position:absolute;left:0;top:240px;width:200px;height:60px"
 data-open="/auth-start" onclick="opener('width=400,height=500')(event)">site popup</button>
<button id="site-tab" style="position:absolute;left:0;top:320px;width:200px;height:60px"
 data-open="/chart" onclick="opener('')(event)">site tab</button>
<button id="blank" style="position:absolute;left:0;top:400px;width:200px;height:60px"
 onclick="window.clicked=(window.clicked||0)+1;window.blank=window.open('')">blank</button>
<button id="blank-popup" style="position:absolute;left:0;top:480px;width:200px;height:60px"
 onclick="window.clicked=(window.clicked||0)+1;window.blank=window.open('','login','width=400,height=500')">blank popup</button>
</body></html>)html";

// Delivers one press or release of button 1 straight to the view, with x and y relative to the
// view's own GdkWindow. The view must be realized first, because that window is where the event
// claims to have happened; SetUp sees to this by showing everything.
void sendButton(GtkWidget* view, GdkEventType type, double x, double y) {
  GdkEvent* event = gdk_event_new(type);
  // gdk_event_free drops a reference on the event's window, so the event needs one of its own;
  // without it the view's window would lose a reference on each click.
  event->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(view)));
  event->button.time = GDK_CURRENT_TIME;
  event->button.x = x;
  event->button.y = y;
  event->button.button = 1;
  // GDK's state field describes the moment before the event, so button 1 counts as held on the
  // release but not on the press.
  event->button.state = type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0;
  // An event built by hand names no device, so the seat's pointer is entered as its source.
  gdk_event_set_device(
      event, gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(view))));
  gtk_widget_event(view, event);
  gdk_event_free(event);
}

class WindowRequestsTest : public testing::Test {
 protected:
  // Each test gets its own context, view and loaded page. The request adapter is attached before
  // the load, so it is in place by the time a script of the page can run.
  void SetUp() override {
    context_ = webkit_web_context_new_ephemeral();
    view_ = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context_));
    window_ = gtk_offscreen_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window_), 400, 600);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    gtk_widget_show_all(window_);
    // The origin must agree with the address the page is loaded under below, since that is what
    // makes /chart an address of the site and news.test a foreign one. Both actions only record
    // the address, so a test can tell from the two vectors which way a request went.
    requests_ = std::make_unique<WindowRequests>(
        kv::rules::Origin{"http", "site.test", 80}, view_, GTK_WINDOW(window_),
        WindowRequests::Actions{
            .openSiteWindow = [this](const std::string& url) { siteWindows_.push_back(url); },
            .toBrowser = [this](const std::string& url) { toBrowser_.push_back(url); }});
    bool loaded = false;
    const gulong handler =
        g_signal_connect(view_, "load-changed",
                         G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer done) {
                           if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(done) = true;
                         }),
                         &loaded);
    webkit_web_view_load_html(view_, kPage, "http://site.test/");
    ASSERT_TRUE(spinUntil([&] { return loaded; }));
    g_signal_handler_disconnect(view_, handler);
  }

  void TearDown() override {
    // The adapter was built on the view and the window, so it goes while both still exist.
    // Destroying the window then takes the view with it, and the fixture's own reference on the
    // context is given up last.
    requests_.reset();
    gtk_widget_destroy(window_);
    g_object_unref(context_);
  }

  // The page creates its counter on the first click, so a missing counter reads as 0.
  int clicks() { return evaluate("window.clicked || 0"); }

  // The page's script, run as the page's own (no user action): its value as a number.
  int evaluate(const char* script) {
    // -1 stands for no answer yet and -2 for a script that failed, so a script run here must not
    // itself yield -1: the wait would go on until its limit.
    int count = -1;
    webkit_web_view_evaluate_javascript(
        view_, script, -1, nullptr, nullptr, nullptr,
        +[](GObject* view, GAsyncResult* result, gpointer out) {
          JSCValue* value =
              webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
          *static_cast<int*>(out) = value ? jsc_value_to_int32(value) : -2;
          if (value) g_object_unref(value);
        },
        &count);
    spinUntil([&] { return count != -1; });
    return count;
  }

  // A real press and release in the middle of a button, as the user clicks.
  void userClick(double x, double y) {
    // The counter keeps growing through a test, so a second click is recognised only by comparing
    // with the count before it. A higher count proves that the button's handler ran, not that the
    // adapter has acted; callers wait separately for that.
    const int before = clicks();
    sendButton(GTK_WIDGET(view_), GDK_BUTTON_PRESS, x, y);
    sendButton(GTK_WIDGET(view_), GDK_BUTTON_RELEASE, x, y);
    ASSERT_TRUE(spinUntil([&] { return clicks() > before; })) << "no click at " << x << "," << y;
  }

  WebKitWebContext* context_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GtkWidget* window_ = nullptr;
  std::unique_ptr<WindowRequests> requests_;
  std::vector<std::string> siteWindows_, toBrowser_;
};

// The point (100, 30) is the middle of the first button, which is 200 wide and 60 high from the
// top left corner.
TEST_F(WindowRequestsTest, APopupFromTheTopDocumentOpensAsTheSignInPopup) {
  userClick(100, 30);
  ASSERT_TRUE(spinUntil([&] { return requests_->popup() != nullptr; }));
  EXPECT_EQ(requests_->popup()->target(), "http://idp.test/auth");
  EXPECT_TRUE(toBrowser_.empty());
  EXPECT_TRUE(siteWindows_.empty());
}

// The second button starts at 80 and the frame at 160, so their middles lie at 110 and 190. The
// frame asks for the same address as the popup button and names a feature too, yet it ends in the
// browser: who asks makes the difference here.
TEST_F(WindowRequestsTest, ATabAndAFramesPopupGoToTheBrowser) {
  userClick(100, 110);
  ASSERT_TRUE(spinUntil([&] { return toBrowser_.size() == 1; }));
  EXPECT_EQ(toBrowser_[0], "http://news.test/");
  userClick(100, 190);
  ASSERT_TRUE(spinUntil([&] { return toBrowser_.size() == 2; }));
  EXPECT_EQ(toBrowser_[1], "http://idp.test/auth");
  EXPECT_EQ(requests_->popup(), nullptr);
}

TEST_F(WindowRequestsTest, ASiteTabOpensAWindowOfTheSiteAndASitePopupSignsIn) {
  userClick(100, 350);
  ASSERT_TRUE(spinUntil([&] { return siteWindows_.size() == 1; }));
  EXPECT_EQ(siteWindows_[0], "http://site.test/chart");
  // A sign-in that starts on the site and goes on to a provider keeps its opener.
  userClick(100, 270);
  ASSERT_TRUE(spinUntil([&] { return requests_->popup() != nullptr; }));
  EXPECT_EQ(requests_->popup()->target(), "http://site.test/auth-start");
  // Still the one window from the tab: the popup's address is on the site as well, but it must not
  // open a second site window.
  EXPECT_EQ(siteWindows_.size(), 1u);
  EXPECT_TRUE(toBrowser_.empty());
}

TEST_F(WindowRequestsTest, AnEmptyWindowIsTheCallersAndItsLaterAddressIsJudgedAsItsOwn) {
  struct Case {
    const char* name;
    double y;  // the button
    const char* later;
    bool popup;  // the sign-in popup shows it; otherwise the browser opens it
  };
  // The popup case has to stay last. Each round expects no popup before its address is set, and
  // this case ends with one showing.
  const Case cases[] = {
      {"a tab off the site", 430, "window.blank.location = 'http://news.test/file'; 1", false},
      {"a popup to a provider", 510, "window.blank.location = 'http://idp.test/auth'; 1", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Counted before the click, so the wait below looks for exactly one new address, whatever
    // earlier rounds have added.
    const std::size_t opened = toBrowser_.size();
    userClick(100, c.y);
    // The caller must get a usable window back from window.open, because the next script sets its
    // location.
    EXPECT_EQ(evaluate("window.blank && !window.blank.closed ? 1 : 0"), 1);
    EXPECT_EQ(requests_->popup(), nullptr);  // nothing shows while it is empty
    evaluate(c.later);
    if (c.popup) {
      ASSERT_TRUE(spinUntil([&] { return requests_->popup() != nullptr; }));
      // The page has to remain the opener after the address changes.
      EXPECT_EQ(evaluate("window.blank.opener === window ? 1 : 0"), 1);
    } else {
      // One more entry than before the click means that the later address, and not the empty one,
      // was handed over.
      ASSERT_TRUE(spinUntil([&] { return toBrowser_.size() == opened + 1; }));
      EXPECT_EQ(toBrowser_.back(), "http://news.test/file");
      // The empty window ends with the hand-over.
      EXPECT_TRUE(spinUntil([&] { return evaluate("window.blank.closed ? 1 : 0") == 1; }));
    }
  }
  EXPECT_TRUE(siteWindows_.empty());
}

}  // namespace
