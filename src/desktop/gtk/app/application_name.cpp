#define G_LOG_DOMAIN "kv-app-application-name"
#include "desktop/gtk/app/application_name.hpp"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

namespace kv::desktop::gtk {

namespace {

const gchar* applicationName(AtkObject*) noexcept { return g_get_application_name(); }

}  // namespace

void nameTheApplication(const std::string& name) {
  g_set_application_name(name.c_str());
  // The class is kept for the life of the process: the root never goes.
  auto* root = static_cast<AtkObjectClass*>(g_type_class_ref(GTK_TYPE_TOPLEVEL_ACCESSIBLE));
  root->get_name = applicationName;
  g_debug("application named for the desktop and screen readers");
}

}  // namespace kv::desktop::gtk
