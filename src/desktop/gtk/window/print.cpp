#include "desktop/gtk/window/print.hpp"

#include <memory>

#include "desktop/gtk/glib/glib_ptr.hpp"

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

  auto* job = new PrintJob{std::move(done), {}, retain(operation.get())};
  g_signal_connect(operation.get(), "failed",
                   G_CALLBACK(+[](WebKitPrintOperation*, GError* error, gpointer data) noexcept {
                     static_cast<PrintJob*>(data)->error =
                         error && error->message ? error->message : "printing failed";
                   }),
                   job);
  g_signal_connect_data(
      operation.get(), "finished", G_CALLBACK(+[](WebKitPrintOperation*, gpointer data) noexcept {
        auto* job = static_cast<PrintJob*>(data);
        try {
          if (job->done) job->done(job->error);
          job->done = nullptr;
        } catch (...) {
        }
        job->operation.reset();  // the emission holds its own reference until it ends
      }),
      job, [](gpointer data, GClosure*) { delete static_cast<PrintJob*>(data); }, GConnectFlags{});
  webkit_print_operation_print(operation.get());
}

}  // namespace kv::desktop::gtk
