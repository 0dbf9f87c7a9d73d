// The floor: a bare WebKitGTK window opening one page, nothing else. The client cannot start
// faster or use less than the engine it ships with, so its figures are ratios to this one.
//
// With --page-script it also runs the client's page script every 5 s, as the client must,
// with an update known: the floor for the client's idle cost.
//
// With --show-on-load the window shows only when its first load has finished, not at once.
// --size WxH sets the window's size (default 1440x900, the client's).
// With --sandbox its web process runs in WebKit's bubblewrap sandbox, as the client's does.
//
// WebKit's memory knobs, one at a time, for bench/soak to weigh against the defaults:
//   --cache-model viewer|document|browser  --no-page-cache  --no-compositing
//   --web-limit MIB  --network-limit MIB   --client-memory-settings (all that the client sets)
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "desktop/gtk/web/memory_settings.hpp"
#include "rules/page_script.hpp"

namespace {

const std::string* script = nullptr;

void showWhenLoaded(WebKitWebView* view, WebKitLoadEvent event, gpointer window) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  gtk_widget_show(GTK_WIDGET(window));
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(showWhenLoaded), window);
}

gboolean runPageScript(gpointer view) {
  webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), script->c_str(), -1, nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
  return G_SOURCE_CONTINUE;
}

std::optional<WebKitCacheModel> cacheModel(const std::string& name) {
  if (name == "viewer") return WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER;
  if (name == "document") return WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER;
  if (name == "browser") return WEBKIT_CACHE_MODEL_WEB_BROWSER;
  return std::nullopt;
}

struct Options {
  bool pageScript = false;
  bool sandbox = false;
  bool showOnLoad = false;
  int width = 1440, height = 900;
  std::optional<kv::desktop::gtk::MemorySettings> memory;  // none: WebKit's defaults
};

std::optional<Options> parse(int argc, char** argv) {
  Options options;
  auto memory = [&]() -> kv::desktop::gtk::MemorySettings& {
    if (!options.memory) options.memory.emplace();
    return *options.memory;
  };
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (arg == "--page-script") {
      options.pageScript = true;
    } else if (arg == "--sandbox") {
      options.sandbox = true;
    } else if (arg == "--show-on-load") {
      options.showOnLoad = true;
    } else if (arg == "--size" && value) {
      if (std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2)
        return std::nullopt;
    } else if (arg == "--no-compositing") {
      memory().compositing = kv::rules::Compositing::never;
    } else if (arg == "--no-page-cache") {
      memory().backForwardCache = false;
    } else if (arg == "--client-memory-settings") {
      memory() = kv::desktop::gtk::clientMemorySettings();
    } else if (arg == "--cache-model" && value) {
      const auto model = cacheModel(argv[++i]);
      if (!model) return std::nullopt;
      memory().cacheModel = *model;
    } else if (arg == "--web-limit" && value) {
      memory().webProcessLimitMiB = unsigned(std::strtoul(argv[++i], nullptr, 10));
    } else if (arg == "--network-limit" && value) {
      memory().networkProcessLimitMiB = unsigned(std::strtoul(argv[++i], nullptr, 10));
    } else {
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv) || argc < 2) return 2;
  const auto options = parse(argc, argv);
  if (!options) return 2;

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare");
  gtk_window_set_default_size(GTK_WINDOW(window), options->width, options->height);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  GtkWidget* view = nullptr;
  if (options->memory) {
    namespace gtk = kv::desktop::gtk;
    const auto& memory = *options->memory;
    gtk::applyNetworkProcessSettings(memory);
    const auto pressure = gtk::webProcessPressure(memory);
    auto* context = WEBKIT_WEB_CONTEXT(pressure ? g_object_new(WEBKIT_TYPE_WEB_CONTEXT,
                                                               "memory-pressure-settings",
                                                               pressure.get(), nullptr)
                                                : g_object_new(WEBKIT_TYPE_WEB_CONTEXT, nullptr));
    gtk::applyContextSettings(context, memory);
    if (options->sandbox) webkit_web_context_set_sandbox_enabled(context, TRUE);
    view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
    g_object_unref(context);  // the view holds it
    gtk::applyViewSettings(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)), memory);
  } else {
    if (options->sandbox)
      webkit_web_context_set_sandbox_enabled(webkit_web_context_get_default(), TRUE);
    view = webkit_web_view_new();
  }
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  if (options->showOnLoad) {
    gtk_widget_show(view);
    g_signal_connect(view, "load-changed", G_CALLBACK(showWhenLoaded), window);
  } else {
    gtk_widget_show_all(window);
  }

  if (options->pageScript) {
    const kv::rules::Update update{"0.37.0", std::string(argv[1]) + "downloads"};
    static const std::string text = kv::rules::pageScript(argv[1], "0.36.1", &update);
    script = &text;
    g_timeout_add_seconds(5, runPageScript, view);
  }

  gtk_main();
  return 0;
}
