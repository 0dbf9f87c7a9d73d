#include "desktop/gtk/window/sign_out.hpp"

#include <memory>

namespace kv::desktop::gtk {

namespace {

struct Clearing {
  GWeakRef view;
  std::function<void()> loadSite;
  Clearing(WebKitWebView* webView, std::function<void()> load) : loadSite(std::move(load)) {
    g_weak_ref_init(&view, webView);
  }
  ~Clearing() { g_weak_ref_clear(&view); }
  Clearing(const Clearing&) = delete;
  Clearing& operator=(const Clearing&) = delete;
};

void cleared(GObject* manager, GAsyncResult* result, gpointer data) noexcept {
  std::unique_ptr<Clearing> clearing(static_cast<Clearing*>(data));
  webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager), result, nullptr);
  gpointer view = g_weak_ref_get(&clearing->view);
  if (!view) return;
  g_object_unref(view);
  try {
    if (clearing->loadSite) clearing->loadSite();
  } catch (...) {
  }
}

void answered(GtkDialog* dialog, gint response, gpointer data) noexcept {
  std::unique_ptr<Clearing> clearing(static_cast<Clearing*>(data));
  gtk_widget_destroy(GTK_WIDGET(dialog));
  if (response != GTK_RESPONSE_ACCEPT) return;
  gpointer view = g_weak_ref_get(&clearing->view);
  if (!view) return;
  WebKitWebsiteDataManager* manager =
      webkit_web_context_get_website_data_manager(webkit_web_view_get_context(WEBKIT_WEB_VIEW(view)));
  g_object_unref(view);
  // A time span of 0 clears everything, whenever it was stored.
  webkit_website_data_manager_clear(manager, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr, cleared,
                                    clearing.release());
}

}  // namespace

void confirmSignOut(GtkWindow* parent, WebKitWebView* view, std::function<void()> loadSite) {
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
                                             "Sign out and clear data?");
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(dialog), "%s",
      "You will be signed out of the site. Its cookies, stored data and cache are removed from "
      "this computer.");
  gtk_window_set_title(GTK_WINDOW(dialog), "Sign Out and Clear Data");
  gtk_dialog_add_button(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL);
  GtkWidget* confirm = gtk_dialog_add_button(GTK_DIALOG(dialog), "_Sign Out", GTK_RESPONSE_ACCEPT);
  gtk_style_context_add_class(gtk_widget_get_style_context(confirm), "destructive-action");
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  // Not gtk_dialog_run: a nested main loop would outlive a quit from the tray or a signal.
  g_signal_connect(dialog, "response", G_CALLBACK(answered),
                   new Clearing(view, std::move(loadSite)));
  gtk_widget_show(dialog);
}

}  // namespace kv::desktop::gtk
