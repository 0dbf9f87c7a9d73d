#define G_LOG_DOMAIN "kv-base-process-setup"
#include "desktop/gtk/base/process_setup.hpp"

#include <glib.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace kv::desktop::gtk {

namespace {

void discardText(const gchar*) noexcept {}

// Where the client's own warnings go; guarded, as any thread may log.
std::mutex warnMutex;
WarningsToClient::Warn clientWarn;
thread_local bool inClientWarn = false;  // a warning raised while one is written: GLib's way

// The toolkit's records are shown only when the user asked for them (see routeToolkitLogs).
bool toolkitRecordsShown = false;

std::string_view fieldText(const GLogField* fields, gsize count, std::string_view key) {
  for (gsize i = 0; i < count; ++i) {
    if (key != fields[i].key || !fields[i].value) continue;
    const auto* text = static_cast<const char*>(fields[i].value);
    return fields[i].length < 0
               ? std::string_view(text)
               : std::string_view(text, static_cast<std::size_t>(fields[i].length));
  }
  return {};
}

bool isClientWarning(GLogLevelFlags level, const GLogField* fields, gsize count) {
  const bool warning = (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING));
  return warning && fieldText(fields, count, "GLIB_DOMAIN").starts_with("kv-");
}

// True when the client's log took the warning.
bool passToClient(const GLogField* fields, gsize count) noexcept {
  if (inClientWarn) return false;
  try {
    std::lock_guard lock(warnMutex);
    if (!clientWarn) return false;
    const std::string_view text = fieldText(fields, count, "MESSAGE");
    const auto colon = text.find(": ");
    const std::string message(text.substr(0, colon));
    const std::string reason(colon == std::string_view::npos ? "" : text.substr(colon + 2));
    inClientWarn = true;
    clientWarn(message, reason);
    inClientWarn = false;
    return true;
  } catch (...) {
    inClientWarn = false;
    return false;
  }
}

GLogWriterOutput writeRecord(GLogLevelFlags level, const GLogField* fields, gsize count,
                             gpointer data) noexcept {
  const bool client = isClientWarning(level, fields, count);
  if (client && passToClient(fields, count) && !toolkitRecordsShown) return G_LOG_WRITER_HANDLED;
  if (client || toolkitRecordsShown) return g_log_writer_default(level, fields, count, data);
  return G_LOG_WRITER_HANDLED;
}

bool hasGpuRenderNode() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (std::string_view(entry.path().filename().c_str()).starts_with("renderD")) return true;
  }
  return false;
}

bool isSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// What chooseWebRenderer picked; read as views are made.
std::atomic<WebRenderer> chosenRenderer{WebRenderer::engine};

// The variables the client set for itself; written at start-up, read by later openers.
std::mutex ownVariablesMutex;
std::vector<std::string> ownVariables;

// Sets name for this process and the web processes it starts, unless the user set it.
void setForThisProcess(const char* name, const char* value) {
  if (std::getenv(name)) return;  // a value the user chose stands, even an empty one
  setenv(name, value, 1);
  std::lock_guard lock(ownVariablesMutex);
  ownVariables.emplace_back(name);
}

}  // namespace

void routeToolkitLogs() {
  static bool done = false;  // the writer may be set once per process
  if (done) return;
  done = true;
  const char* debug = std::getenv("KESTRAVANE_DEBUG");
  const bool wanted = debug && std::string_view(debug) == "1";
  if (wanted) setForThisProcess("G_MESSAGES_DEBUG", "all");
  toolkitRecordsShown = wanted || isSet("G_MESSAGES_DEBUG");
  // Next to the client's records, not on standard output, where GLib puts debug lines.
  g_log_writer_default_set_use_stderr(TRUE);
  g_log_set_writer_func(writeRecord, nullptr, nullptr);
  if (toolkitRecordsShown) return;
  g_set_printerr_handler(discardText);
  g_set_print_handler(discardText);
}

WarningsToClient::WarningsToClient(Warn warn) {
  std::lock_guard lock(warnMutex);
  clientWarn = std::move(warn);
}

WarningsToClient::~WarningsToClient() {
  std::lock_guard lock(warnMutex);
  clientWarn = nullptr;
}

// Without a GPU render node WebKit's DMA-BUF renderer falls back to Mesa's software path.
// Turning the renderer off (its shared-memory path) was the cheapest, but that path cannot
// composite layers, and the engine draws a <video> in full screen only as a composited layer:
// Live TV in full screen showed black. The DMA-BUF renderer with its buffers in shared memory
// and its tiles painted by the processor shows it. Its composited layers cost about 50 MiB a
// window, so the views draw their pages as one layer, as cheap as with the renderer off, and
// composite only while a page is in full screen (kv::rules::layersFor; bench/README.md has the
// figures).
// On that path an overlay scrollbar is dear too: while it shows and fades after a load, the
// page sends a frame every 16 ms for seconds, a quarter of a second of CPU on a page taller
// than the window. Classic scrollbars are drawn once.
void chooseWebRenderer() {
  if (hasGpuRenderNode()) return;
  setForThisProcess("WEBKIT_DMABUF_RENDERER_FORCE_SHM", "1");
  setForThisProcess("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1");
  setForThisProcess("GTK_OVERLAY_SCROLLING", "0");
  g_debug(
      "web renderer software: no GPU render node, shared-memory buffers, painting on the "
      "processor and classic scrollbars unless set by the user");
  chosenRenderer = WebRenderer::processor;
}

WebRenderer chosenWebRenderer() { return chosenRenderer.load(); }

std::vector<std::string> userEnvironment() {
  gchar** environment = g_get_environ();
  {
    std::lock_guard lock(ownVariablesMutex);
    for (const std::string& name : ownVariables)
      environment = g_environ_unsetenv(environment, name.c_str());
  }
  std::vector<std::string> result;
  for (gchar** entry = environment; entry && *entry; ++entry) result.emplace_back(*entry);
  g_strfreev(environment);
  return result;
}

}  // namespace kv::desktop::gtk
