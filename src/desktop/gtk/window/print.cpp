#define G_LOG_DOMAIN "kv-window-print"
#include "desktop/gtk/window/print.hpp"

#include <memory>

#include "desktop/gtk/glib/caught.hpp"
#include "desktop/gtk/glib/glib_ptr.hpp"
#include "desktop/gtk/glib/signal.hpp"

namespace kv::desktop::gtk {

namespace {

struct PrintJob {
  std::function<void(const std::string&)> done;
  std::string error;
  GObjectPtr<WebKitPrintOperation> operation;  // kept until it has finished
};

}  // namespace

void openPrintDialog(WebKitWebView* view, GtkWindow* parent) {
  GObjectPtr<WebKitPrintOperation> operation(webkit_print_operation_new(view));
  // The dialog is modal to the window; printing goes on after it closes, in the background.
  webkit_print_operation_run_dialog(operation.get(), parent);
}

void printToPdf(WebKitWebView* view, const std::string& path,
                std::function<void(const std::string&)> done) {
  GObjectPtr<WebKitPrintOperation> operation(webkit_print_operation_new(view));
  GObjectPtr<GtkPrintSettings> settings(gtk_print_settings_new());
  // GTK's file printer, the one behind "Print to File" in the dialog.
  gtk_print_settings_set_printer(settings.get(), "Print to File");
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  if (!uri) return done("not a file path: " + path);
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri.get());
  webkit_print_operation_set_print_settings(operation.get(), settings.get());

  // The job and the operation hold each other until it has finished.
  auto job = std::make_shared<PrintJob>(PrintJob{std::move(done), {}, retain(operation.get())});
  connect(operation.get(), "failed", [job](WebKitPrintOperation*, GError* error) {
    job->error = error && error->message ? error->message : "printing failed";
  }).release();
  connect(operation.get(), "finished", [job](WebKitPrintOperation*) {
    try {
      if (job->done) job->done(job->error);
      job->done = nullptr;
    } catch (...) {
      logCaught(G_LOG_DOMAIN, "reporting a finished print");
    }
    job->operation.reset();  // the emission holds its own reference until it ends
  }).release();
  webkit_print_operation_print(operation.get());
}

}  // namespace kv::desktop::gtk
