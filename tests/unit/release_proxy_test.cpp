// The release check reaches the site the way the user's desktop does: through the proxy that
// GLib's resolver names for the release address (the desktop settings, a PAC file, or the
// http_proxy-style variables), or directly when it says so. The desktop settings come from
// GSettings' memory backend; each case runs in a process of its own (ctest), since GLib picks
// its resolver once per process.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "loopback_server.hpp"
#include "net/release_check.hpp"
#include "rules/proxy_route.hpp"

namespace kv {
namespace {

using rules::ProxyRoute;
using Kind = ProxyRoute::Kind;

TEST(ProxyRouteFrom, TakesTheFirstAnswerTheExchangeCanUse) {
  struct Case {
    std::vector<std::string> answers;
    ProxyRoute route;
  };
  const Case cases[] = {
      {{"direct://"}, {Kind::direct, ""}},
      {{"http://proxy.corp:3128"}, {Kind::proxy, "http://proxy.corp:3128"}},
      {{"http://user:secret@proxy.corp:3128"}, {Kind::proxy, "http://user:secret@proxy.corp:3128"}},
      {{"socks5://127.0.0.1:1080"}, {Kind::proxy, "socks5://127.0.0.1:1080"}},
      {{"socks://127.0.0.1:1080"}, {Kind::proxy, "socks5h://127.0.0.1:1080"}},
      {{"ftp://proxy.corp:21", "http://proxy.corp:3128", "direct://"},
       {Kind::proxy, "http://proxy.corp:3128"}},
      {{"http://", "direct://"}, {Kind::direct, ""}},
      {{"direct://", "http://proxy.corp:3128"}, {Kind::direct, ""}},
      {{}, {Kind::unresolved, ""}},
      {{"ftp://proxy.corp:21", "not a proxy"}, {Kind::unresolved, ""}},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& answer : c.answers) shown += answer + " ";
    EXPECT_EQ(rules::proxyRouteFrom(c.answers), c.route) << shown;
  }
}

// A loopback server that answers every request with a release document and remembers the
// request targets: as a proxy it sees the whole address ("http://host:port/path").
class ReleaseServer {
 public:
  explicit ReleaseServer(std::string tag) {
    server_.server().Get(".*",
                         [this, tag](const httplib::Request& request, httplib::Response& response) {
                           {
                             std::lock_guard lock(mutex_);
                             targets_.push_back(request.target);
                           }
                           response.set_content(R"({"tag":")" + tag + R"("})", "application/json");
                         });
    server_.start();
  }
  std::string origin() const { return server_.origin(); }
  std::vector<std::string> targets() {
    std::lock_guard lock(mutex_);
    return targets_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> targets_;
  LoopbackServer server_;  // last: stopped before what its handler uses goes away
};

std::string typeOf(GProxyResolver* resolver) { return G_OBJECT_TYPE_NAME(resolver); }

void setString(const char* schema, const char* key, const char* value) {
  GSettings* settings = g_settings_new(schema);
  g_settings_set_string(settings, key, value);
  g_object_unref(settings);
}

// The desktop's own settings: GNOME's proxy settings, read by glib-networking's GNOME resolver.
void setDesktopProxy(const char* mode, int port, std::vector<const char*> ignoreHosts) {
  setString("org.gnome.system.proxy", "mode", mode);
  ignoreHosts.push_back(nullptr);
  GSettings* proxy = g_settings_new("org.gnome.system.proxy");
  g_settings_set_strv(proxy, "ignore-hosts", ignoreHosts.data());
  g_object_unref(proxy);
  setString("org.gnome.system.proxy.http", "host", "127.0.0.1");
  GSettings* http = g_settings_new("org.gnome.system.proxy.http");
  g_settings_set_int(http, "port", port);
  g_object_unref(http);
  g_settings_sync();
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

TEST(ReleaseCheckProxy, FollowsTheDesktopsProxySettings) {
  ::setenv("GSETTINGS_BACKEND", "memory", 1);
  ::setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
  for (const char* variable : {"http_proxy", "HTTP_PROXY", "https_proxy", "all_proxy", "no_proxy"})
    ::unsetenv(variable);
  GProxyResolver* resolver = g_proxy_resolver_get_default();
  if (typeOf(resolver) != "GProxyResolverGnome")
    GTEST_SKIP() << "GLib chose " << typeOf(resolver) << " in this process; ctest runs this apart";

  ReleaseServer site("v0.36.1");   // the site itself: nothing newer
  ReleaseServer proxy("v0.37.0");  // the company proxy answers in its place
  const std::string release = site.origin() + "/api/v1/release";
  struct Case {
    const char* settings;
    const char* mode;
    std::vector<const char*> ignoreHosts;
    const char* variable;  // http_proxy, naming the proxy too
    bool throughProxy;
  };
  const Case cases[] = {
      {"a proxy set by hand", "manual", {}, nullptr, true},
      {"no proxy, whatever the variables say", "none", {}, "proxy", false},
      {"a proxy, but not for this host", "manual", {"127.0.0.1"}, nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    setDesktopProxy(c.mode, std::stoi(proxy.origin().substr(proxy.origin().rfind(':') + 1)),
                    c.ignoreHosts);
    if (c.variable) ::setenv("http_proxy", proxy.origin().c_str(), 1);
    const auto before = proxy.targets().size();
    const auto result = net::checkForUpdate({}, nullptr, site.origin(), "0.36.1", "linux");
    ::unsetenv("http_proxy");
    EXPECT_TRUE(result.answered);
    EXPECT_EQ(result.update != nullptr, c.throughProxy);
    const auto targets = proxy.targets();
    if (c.throughProxy) {
      ASSERT_EQ(targets.size(), before + 1);
      EXPECT_EQ(targets.back(), release);
    } else {
      EXPECT_EQ(targets.size(), before);
    }
  }
}

TEST(ReleaseCheckProxy, KeepsTheProxyVariablesWorkingWhereTheDesktopSetsNone) {
  for (const char* variable : {"XDG_CURRENT_DESKTOP", "GNOME_DESKTOP_SESSION_ID", "no_proxy"})
    ::unsetenv(variable);
  ReleaseServer site("v0.36.1");
  ReleaseServer proxy("v0.37.0");
  ::setenv("http_proxy", proxy.origin().c_str(), 1);
  GProxyResolver* resolver = g_proxy_resolver_get_default();
  if (typeOf(resolver) == "GProxyResolverGnome")
    GTEST_SKIP() << "GLib chose the GNOME resolver in this process; ctest runs this apart";
  const auto result = net::checkForUpdate({}, nullptr, site.origin(), "0.36.1", "linux");
  ::unsetenv("http_proxy");
  EXPECT_TRUE(result.answered);
  EXPECT_NE(result.update, nullptr) << "the check went round the proxy";
  EXPECT_EQ(proxy.targets(), std::vector<std::string>{site.origin() + "/api/v1/release"});
}

}  // namespace
}  // namespace kv
