#include "desktop/gtk/process_setup.hpp"

#include <glib.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace kv::desktop::gtk {

namespace {

GLogWriterOutput discardRecord(GLogLevelFlags, const GLogField*, gsize, gpointer) noexcept {
  return G_LOG_WRITER_HANDLED;
}
void discardMessage(const gchar*, GLogLevelFlags, const gchar*, gpointer) noexcept {}
void discardText(const gchar*) noexcept {}

bool hasGpuRenderNode() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (std::string_view(entry.path().filename().c_str()).starts_with("renderD")) return true;
  }
  return false;
}

}  // namespace

void silenceToolkitLogs() {
  static bool done = false;  // the writer may be set once per process
  if (done) return;
  done = true;
  g_log_set_writer_func(discardRecord, nullptr, nullptr);
  g_log_set_default_handler(discardMessage, nullptr);
  g_set_printerr_handler(discardText);
  g_set_print_handler(discardText);
}

// Without a GPU render node WebKit's DMA-BUF renderer falls back to Mesa's software path,
// which costs seconds of CPU at start and about 100 MB; the shared-memory path is cheap.
// setenv without overwrite: a value the user chose for WebKit's own variable stands.
void chooseWebRenderer() {
  if (!hasGpuRenderNode()) setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
}

}  // namespace kv::desktop::gtk
