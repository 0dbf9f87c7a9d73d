// The floor: a bare WebKitGTK window opening one page, nothing else. The client cannot start
// faster or use less than the engine it ships with, so its figures are ratios to this one.
//
// With --page-script it also runs the client's page script every 5 s, as the client must,
// with an update known: the floor for the client's idle cost.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <string>

#include "rules/page_script.hpp"

namespace {

const std::string* script = nullptr;

gboolean runPageScript(gpointer view) {
  webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), script->c_str(), -1, nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv) || argc < 2) return 2;

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare");
  gtk_window_set_default_size(GTK_WINDOW(window), 1440, 900);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_widget_show_all(window);

  if (argc > 2 && std::strcmp(argv[2], "--page-script") == 0) {
    const kv::rules::Update update{"0.37.0", std::string(argv[1]) + "downloads"};
    static const std::string text = kv::rules::pageScript(argv[1], "0.36.1", &update);
    script = &text;
    g_timeout_add_seconds(5, runPageScript, view);
  }

  gtk_main();
  return 0;
}
