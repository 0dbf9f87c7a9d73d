// What a page asks of the desktop (the print dialog, full screen, a password dialog,
// notification permission), asked from the main document and from frames inside it, with
// and without the user's click: a real view, its page owner with the request guard in its web
// process, on a real loopback server, whose two names (127.0.0.1 and localhost) are two
// origins.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "../../unit/loopback_server.hpp"
#include "desktop/gtk/glib/glib_ptr.hpp"
#include "desktop/gtk/web/page_owner.hpp"
#include "desktop/gtk/web/request_guard_folder.hpp"
#include "main_loop.hpp"
#include "rules/origin.hpp"

namespace {

using kv::test::spinUntil;
using namespace std::chrono_literals;

// A page of the site: a button, and a frame at the top left that covers a known place.
// `asks` is what the button (or the frame's own button) asks for.
std::string sitePage(const std::string& frameSrc) {
  std::string page =
      "<title>site</title><body style='margin:0'>"
      "<button id=ask style='position:fixed;left:300px;top:20px;width:100px;height:40px'"
      " onclick='ask()'>ask</button><script>"
      "function ask() { fetch('/clicked?main', {keepalive: true});"
      "  if (location.hash == '#print') print();"
      "  else document.body.requestFullscreen().catch(function () {}); }"
      "if (location.search.indexOf('timer') >= 0) setTimeout(ask, 50);"
      "</script>";
  if (!frameSrc.empty())
    page += "<iframe allowfullscreen src='" + frameSrc +
            "' style='position:fixed;left:0;top:0;width:200px;height:200px;border:0'></iframe>";
  return page;
}

// A frame that asks, on its own button filling it, as the main page does.
constexpr char framePage[] =
    "<body style='margin:0'><button style='width:200px;height:200px' onclick=\""
    "fetch('/clicked?frame', {keepalive: true});"
    "if (location.hash == '#print') print();"
    "else document.body.requestFullscreen().catch(function () {});\">ask</button>";

struct Fixture {
  Fixture() {
    server.server().Get("/", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content(sitePage(request.get_param_value("frame")), "text/html");
    });
    server.server().Get("/frame", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(framePage, "text/html");
    });
    // The same, asking through a blank frame of its own that it makes on the click.
    server.server().Get("/frame-nested", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(
          "<body style='margin:0'><button style='width:200px;height:200px' onclick=\""
          "fetch('/clicked?frame', {keepalive: true});"
          "var blank = document.createElement('iframe'); document.body.appendChild(blank);"
          "if (location.hash == '#print') blank.contentWindow.print();"
          "else blank.contentDocument.body.requestFullscreen().catch(function () {});"
          "\">ask</button>",
          "text/html");
    });
    server.server().Get("/clicked", [this](const httplib::Request& request, httplib::Response&) {
      (request.has_param("frame") ? framesClicked : mainClicked)++;
    });
    server.server().Get("/secret", [this](const httplib::Request&, httplib::Response& response) {
      ++challenges;
      response.status = 401;
      response.set_header("WWW-Authenticate", "Basic realm=\"session expired\"");
      response.set_content("<title>no entry</title>", "text/html");
    });
    server.server().Get(
        "/framed", [](const httplib::Request& request, httplib::Response& response) {
          response.set_content(
              "<title>site</title><iframe src='" + request.get_param_value("src") + "'></iframe>",
              "text/html");
        });
    // Asks on the user's click and tells the server what it was told.
    server.server().Get("/notify", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(
          "<title>site</title><body style='margin:0'><button style='width:300px;height:150px'"
          " onclick=\"Notification.requestPermission().then(function (p) {"
          " fetch('/told?' + p); })\">ask</button>",
          "text/html");
    });
    server.server().Get("/told", [this](const httplib::Request& request, httplib::Response&) {
      std::lock_guard lock(mutex);
      told_ = request.params.empty() ? "?" : request.params.begin()->first;
    });
    server.start();
    site = "http://" + server.host();
    other = "http://localhost:" + server.host().substr(server.host().find(':') + 1);

    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 600, 400);
    // The guard tells frames apart: without it every frame would meet the main frame's rule.
    // Not an ephemeral one: there the engine denies notifications without asking.
    context.reset(webkit_web_context_new());
    if (const auto guard = kv::desktop::gtk::requestGuardFolder())
      webkit_web_context_set_web_extensions_directory(context.get(), guard->c_str());
    view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context.get()));
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    owner = std::make_unique<kv::desktop::gtk::PageOwner>(site + "/", nullptr,
                                                          kv::desktop::gtk::PageOwner::Hooks{});
    owner->attach(view);
    // After the client's handlers: reached only where they let the request through; it
    // stands in for the engine's dialog (and keeps the screen as it is).
    g_signal_connect(
        view, "print",
        G_CALLBACK(+[](WebKitWebView*, WebKitPrintOperation*, gpointer self) -> gboolean {
          ++static_cast<Fixture*>(self)->printDialogs;
          return TRUE;
        }),
        this);
    g_signal_connect(view, "enter-fullscreen",
                     G_CALLBACK(+[](WebKitWebView*, gpointer self) -> gboolean {
                       ++static_cast<Fixture*>(self)->fullscreens;
                       return TRUE;
                     }),
                     this);
    g_signal_connect(view, "authenticate",
                     G_CALLBACK(+[](WebKitWebView*, WebKitAuthenticationRequest* request,
                                    gpointer self) -> gboolean {
                       ++static_cast<Fixture*>(self)->passwordDialogs;
                       webkit_authentication_request_cancel(request);
                       return TRUE;
                     }),
                     this);
    gtk_widget_show_all(window);
  }
  ~Fixture() {
    owner.reset();  // its signals go before the view does
    gtk_widget_destroy(window);
  }

  // The client's own load, as the window makes it.
  void open(const std::string& uri) {
    owner->clientLoads(uri);
    webkit_web_view_load_uri(view, uri.c_str());
  }

  bool load(const std::string& uri, const char* title = "site") {
    open(uri);
    return spinUntil([&] {
      const gchar* shown = webkit_web_view_get_title(view);
      return !webkit_web_view_is_loading(view) && shown && std::string(shown) == title;
    });
  }

  std::string evaluate(const std::string& script) {
    std::string result = "(none)";
    bool done = false;
    struct Wait {
      std::string* result;
      bool* done;
    } wait{&result, &done};
    webkit_web_view_evaluate_javascript(
        view, script.c_str(), -1, nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* async, gpointer data) {
          auto* wait = static_cast<Wait*>(data);
          JSCValue* value =
              webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), async, nullptr);
          if (value) {
            gchar* text = jsc_value_to_string(value);
            *wait->result = text ? text : "";
            g_free(text);
            g_object_unref(value);
          }
          *wait->done = true;
        },
        &wait);
    spinUntil([&] { return done; });
    return result;
  }

  // A real press and release of the first button at (x, y) of the view.
  void click(double x, double y) {
    for (const GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
      GdkEvent* event = gdk_event_new(type);
      event->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(view))));
      event->button.time = GDK_CURRENT_TIME;
      event->button.x = x;
      event->button.y = y;
      event->button.button = 1;
      event->button.state = type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0;
      gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(
                                      gtk_widget_get_display(GTK_WIDGET(view)))));
      gtk_widget_event(GTK_WIDGET(view), event);
      gdk_event_free(event);
    }
  }

  std::string told() {
    std::lock_guard lock(mutex);
    return told_;
  }

  std::mutex mutex;
  std::string told_;
  LoopbackServer server;
  std::string site, other;
  kv::desktop::gtk::GObjectPtr<WebKitWebContext> context;
  std::unique_ptr<kv::desktop::gtk::PageOwner> owner;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  std::atomic<int> mainClicked{0}, framesClicked{0}, challenges{0};
  int printDialogs = 0, fullscreens = 0, passwordDialogs = 0;
};

TEST(PageRequests, PrintAndFullScreenOnlyForTheSitesMainDocumentOnTheUsersClick) {
  struct Case {
    const char* what;
    const char* ask;  // "print" or "fullscreen"
    enum { mainTimer, mainClick, frameClick, nestedClick } how;
    bool frameOfSite;
    bool reached;
  };
  const Case cases[] = {
      {"print() on the user's click", "print", Case::mainClick, false, true},
      {"print() on a timer", "print", Case::mainTimer, false, false},
      {"print() from a frame of another host", "print", Case::frameClick, false, false},
      {"print() from a frame of the site", "print", Case::frameClick, true, false},
      {"full screen on the user's click", "fullscreen", Case::mainClick, false, true},
      {"full screen from a frame of another host", "fullscreen", Case::frameClick, false, false},
      {"print() through a blank frame a frame makes", "print", Case::nestedClick, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    const std::string frame = std::string(c.frameOfSite ? f.site : f.other) +
                              (c.how == Case::nestedClick ? "/frame-nested%23" : "/frame%23") +
                              c.ask;
    std::string page = f.site + "/?frame=" + frame;
    if (c.how == Case::mainTimer) page = f.site + "/?timer=1&frame=" + frame;
    ASSERT_TRUE(f.load(page + "#" + c.ask));
    ASSERT_EQ(f.evaluate("location.hash"), std::string("#") + c.ask);
    if (c.how == Case::mainClick) f.click(350, 40);
    if (c.how == Case::frameClick || c.how == Case::nestedClick) f.click(100, 100);
    ASSERT_TRUE(spinUntil([&] { return f.mainClicked + f.framesClicked > 0; }))
        << "the page never asked";
    spinUntil([&] { return f.printDialogs + f.fullscreens > 0; }, c.reached ? 30s : 1s);
    EXPECT_EQ(f.printDialogs + f.fullscreens, c.reached ? 1 : 0);
  }
}

TEST(PageRequests, OnlyTheSitesOwnMainFrameMayAskForAPassword) {
  struct Case {
    const char* what;
    bool mainFrame;
    bool frameOfSite;
    bool reached;
  };
  const Case cases[] = {
      {"the site's own page", true, true, true},
      {"a frame of another host", false, false, false},
      {"a frame of the site", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    const std::string secret = std::string(c.frameOfSite ? f.site : f.other) + "/secret";
    f.open(c.mainFrame ? secret : f.site + "/framed?src=" + secret);
    ASSERT_TRUE(spinUntil([&] { return f.challenges > 0; }));
    spinUntil([&] { return f.passwordDialogs > 0; }, c.reached ? 30s : 1s);
    EXPECT_EQ(f.passwordDialogs, c.reached ? 1 : 0);
  }
}

TEST(PageRequests, TheSitesNotificationRequestIsGrantedAnyOtherDenied) {
  struct Case {
    const char* what;
    bool inFrame;
    bool ofSite;
    const char* told;
  };
  const Case cases[] = {
      {"the site's own page", false, true, "granted"},
      {"a page of another host", false, false, "denied"},
      {"a frame of another host on the site's page", true, false, "denied"},
      {"a frame of the site on its page", true, true, "denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    const std::string asker = std::string(c.ofSite ? f.site : f.other) + "/notify";
    ASSERT_TRUE(f.load(c.inFrame ? f.site + "/framed?src=" + asker : asker));
    // Into the button, which fills the page or the frame at the page's top left.
    f.click(100, 60);
    ASSERT_TRUE(spinUntil([&] { return !f.told().empty(); })) << "never told";
    EXPECT_EQ(f.told(), c.told);
  }
}

}  // namespace
