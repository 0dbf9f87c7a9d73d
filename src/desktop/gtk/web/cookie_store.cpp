#include "desktop/gtk/web/cookie_store.hpp"

#include <glib/gstdio.h>

#include <string>

namespace kv::desktop::gtk {

void keepCookiesOnDisk(WebKitWebsiteDataManager* manager) {
  const gchar* base = webkit_website_data_manager_get_base_data_directory(manager);
  const std::string folder =
      base ? base : std::string(g_get_user_data_dir()) + "/" + (g_get_prgname() ?: "kestravane");
  g_mkdir_with_parents(folder.c_str(), 0700);  // private to the user, as the data in it
  const std::string file = folder + "/cookies.sqlite";
  webkit_cookie_manager_set_persistent_storage(
      webkit_website_data_manager_get_cookie_manager(manager), file.c_str(),
      WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
}

}  // namespace kv::desktop::gtk
