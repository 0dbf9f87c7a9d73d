// The cost of one page refresh: building the page script (UI process) and running it in the
// page (web process), averaged over many runs on the demo page. Prints one JSON line.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "rules/page_script.hpp"

namespace {

constexpr int runs = 500;

double cpuSecondsOf(pid_t pid) {  // utime + stime of one process
  // The second field is the program name in parentheses and may itself hold spaces or ")", so the
  // split starts at the last ")". A process that has ended reads as empty text and counts as 0.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  const auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  unsigned long utime = 0, stime = 0;
  // The text after ") " starts at field 3, the state, so i carries proc's own field numbers: 14 is
  // utime and 15 is stime, both in clock ticks.
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stoul(field);
    if (i == 15) stime = std::stoul(field);
  }
  return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

double webProcessesCpuSeconds() {  // every child of ours: the web and network processes
  double total = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const auto name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    const auto close = text.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(text.substr(close + 2));
    std::string state;
    pid_t parent = 0;
    rest >> state >> parent;
    // The parent is field 4, right after the state. Only direct children match; a grandchild's
    // time is not added.
    if (parent == getpid()) total += cpuSecondsOf(std::stoi(name));
  }
  return total;
}

double processCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Lives on main's stack and reaches the callbacks as a raw pointer, which holds because they run
// inside gtk_main.
struct Bench {
  WebKitWebView* view = nullptr;
  bool started = false;
  int done = 0;
  double buildSeconds = 0;
  double webStart = 0;
  kv::rules::Update update{"0.37.0", "http://127.0.0.1/downloads"};
};

void runNext(Bench* bench);

void onEvaluated(GObject* view, GAsyncResult* result, gpointer data) {
  auto* bench = static_cast<Bench*>(data);
  // A failed evaluation gives null and still counts as a run, so the chain goes on to its end.
  if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr))
    g_object_unref(value);
  // The next script starts only once the last has finished, so runs never overlap.
  if (++bench->done < runs) return runNext(bench);
  // CPU time here moves in whole ticks: at 100 ticks a second, one tick over 500 runs is 20 µs of
  // the printed figure.
  const double web = webProcessesCpuSeconds() - bench->webStart;
  std::printf("{\"runs\":%d,\"build_us\":%.2f,\"web_us\":%.2f}\n", runs,
              bench->buildSeconds / runs * 1e6, web / runs * 1e6);
  gtk_main_quit();
}

void runNext(Bench* bench) {
  const double before = processCpuSeconds();
  const std::string script = kv::rules::pageScript("http://127.0.0.1", "0.36.1", &bench->update);
  // Taken before the evaluate call, so handing the script to the web process is not in the build
  // figure.
  bench->buildSeconds += processCpuSeconds() - before;
  webkit_web_view_evaluate_javascript(bench->view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                      onEvaluated, bench);
}

void onLoad(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  auto* bench = static_cast<Bench*>(data);
  // A later load would otherwise reset the baseline and start a second chain beside the first.
  if (bench->started) return;
  bench->started = true;
  // Read after the load has finished, so the CPU time spent up to then is subtracted from the
  // result.
  bench->webStart = webProcessesCpuSeconds();
  runNext(bench);
}

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv) || argc < 2) return 2;
  Bench bench;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  bench.view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(bench.view));
  g_signal_connect(bench.view, "load-changed", G_CALLBACK(onLoad), &bench);
  webkit_web_view_load_uri(bench.view, argv[1]);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
