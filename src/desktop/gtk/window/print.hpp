#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace kv::desktop::gtk {

// The menu's Print…: GTK's print dialog for the page shown (a page's own print() is judged in
// PageRequests and, when let through, opens the same dialog from the engine), with
// its printers and "Print to File" (PDF). UI thread only.
void openPrintDialog(WebKitWebView* view, GtkWindow* parent);

// Prints the page to a PDF file without a dialog; done(error) follows with an empty text
// once the file is complete, or with what went wrong.
void printToPdf(WebKitWebView* view, const std::string& path,
                std::function<void(const std::string& error)> done);

}  // namespace kv::desktop::gtk
