// Asks the user to confirm signing out, then has WebKit clear its stored data and calls loadSite.
// confirmSignOut only builds and shows the dialog; answered runs on the response and starts the
// clearing, and cleared runs when WebKit is done. One Clearing passes from the dialog's handler
// through answered to cleared, and its weak reference ends the chain if the view is destroyed
// meanwhile.
#define G_LOG_DOMAIN "kv-window-sign-out"
#include "desktop/gtk/window/sign_out.hpp"

#include <memory>

#include "desktop/gtk/glib/caught.hpp"
#include "desktop/gtk/glib/signal.hpp"
#include "text/translate.hpp"

namespace kv::desktop::gtk {

namespace {

// GLib keeps track of a GWeakRef by its address, so a Clearing must stay where it was built: it
// cannot be copied and travels by unique_ptr.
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

// Takes back the ownership that answered released into data, so the request is freed on every
// path. The result of the clearing is not looked at: loadSite runs either way.
void cleared(GObject* manager, GAsyncResult* result, gpointer data) noexcept {
  std::unique_ptr<Clearing> clearing(static_cast<Clearing*>(data));
  webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager), result, nullptr);
  // A strong reference comes back, wanted only to learn whether the view still exists, so it is
  // dropped at once.
  gpointer view = g_weak_ref_get(&clearing->view);
  if (!view) return;
  g_object_unref(view);
  try {
    if (clearing->loadSite) clearing->loadSite();
  } catch (...) {
    logCaught(G_LOG_DOMAIN, "loading the site after sign out");
  }
}

void answered(GtkWidget* dialog, gint response, std::unique_ptr<Clearing> clearing) {
  gtk_widget_destroy(dialog);
  // Escape or closing the dialog arrives here as another response, so nothing but the Sign Out
  // button clears data.
  if (response != GTK_RESPONSE_ACCEPT) {
    g_debug("sign out cancelled: the user said no");
    return;
  }
  gpointer view = g_weak_ref_get(&clearing->view);
  if (!view) return;
  WebKitWebsiteDataManager* manager = webkit_web_context_get_website_data_manager(
      webkit_web_view_get_context(WEBKIT_WEB_VIEW(view)));
  g_object_unref(view);
  g_debug("sign out confirmed: clearing all web data");
  // A time span of 0 clears everything, whenever it was stored.
  webkit_website_data_manager_clear(manager, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr, cleared,
                                    clearing.release());
}

}  // namespace

void confirmSignOut(GtkWindow* parent, WebKitWebView* view, std::function<void()> loadSite) {
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", kv::text::tr("Sign out and clear data?"));
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(dialog), "%s",
      kv::text::tr("You will be signed out of the site. Its cookies, stored data and cache are "
                   "removed from this computer."));
  gtk_window_set_title(GTK_WINDOW(dialog), kv::text::tr("Sign Out and Clear Data"));
  gtk_dialog_add_button(GTK_DIALOG(dialog), kv::text::tr("_Cancel"), GTK_RESPONSE_CANCEL);
  GtkWidget* confirm =
      gtk_dialog_add_button(GTK_DIALOG(dialog), kv::text::tr("_Sign Out"), GTK_RESPONSE_ACCEPT);
  gtk_style_context_add_class(gtk_widget_get_style_context(confirm), "destructive-action");
  // Enter pressed without looking cancels instead of clearing.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  // Not gtk_dialog_run: a nested main loop would outlive a quit from the tray or a signal.
  connect(dialog, "response",
          [clearing = std::make_unique<Clearing>(view, std::move(loadSite))](
              GtkWidget* dialog, gint response) mutable {
            // Moved out of the handler, because answered destroys the dialog while the request is
            // still needed.
            answered(dialog, response, std::move(clearing));
          })
      .release();
  gtk_widget_show(dialog);
}

}  // namespace kv::desktop::gtk
