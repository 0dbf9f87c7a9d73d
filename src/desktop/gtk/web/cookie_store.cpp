#define G_LOG_DOMAIN "kv-web-cookie-store"
#include "desktop/gtk/web/cookie_store.hpp"

#include <string>

#include "desktop/gtk/app/private_dir.hpp"

namespace kv::desktop::gtk {

void keepCookiesOnDisk(WebKitWebsiteDataManager* manager) {
  const gchar* base = webkit_website_data_manager_get_base_data_directory(manager);
  const std::string folder =
      base ? base : std::string(g_get_user_data_dir()) + "/" + (g_get_prgname() ?: "kestravane");
  makeOwnFolder(folder);
  const std::string file = folder + "/cookies.sqlite";
  webkit_cookie_manager_set_persistent_storage(
      webkit_website_data_manager_get_cookie_manager(manager), file.c_str(),
      WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
}

}  // namespace kv::desktop::gtk
