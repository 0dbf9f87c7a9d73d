// Sets up logging, the web renderer choice and the program's names for the whole process before it
// builds the application object that relies on them.
#define G_LOG_DOMAIN "kv-app-factory"
#include "desktop/gtk/app/factory.hpp"

#include <glib.h>

#include "desktop/gtk/alerts/shell_notifier.hpp"
#include "desktop/gtk/app/application_name.hpp"
#include "desktop/gtk/app/shell_app.hpp"
#include "desktop/gtk/base/process_setup.hpp"

namespace kv::desktop::gtk {

std::unique_ptr<Notifier> makeNotifier(std::string appId, std::span<const unsigned char> icon) {
  return std::make_unique<ShellNotifier>(std::move(appId), icon);
}

std::unique_ptr<App> createApp(AppSettings settings) {
  routeToolkitLogs();
  chooseWebRenderer();  // before anything starts WebKit
  g_set_prgname(settings.appId.c_str());
  nameTheApplication(settings.name);
  // The move comes last because the calls above still read appId and name from settings.
  return std::make_unique<ShellApp>(std::move(settings));
}

}  // namespace kv::desktop::gtk
