/*
 * Builds the GTK notifier and application behind their interfaces, preparing process-wide state
 * before the application exists.
 */
#include "desktop/gtk/factory.hpp"

#include <glib.h>

#include "desktop/gtk/app.hpp"
#include "desktop/gtk/notifier.hpp"
#include "desktop/gtk/process_setup.hpp"

namespace kv::desktop::gtk {

std::unique_ptr<Notifier> makeNotifier(std::string appId, std::span<const unsigned char> icon) {
  return std::make_unique<BusNotifier>(std::move(appId), icon);
}

std::unique_ptr<App> createApp(AppSettings settings) {
  // Comes first so that the renderer's debug line already passes through the log writer.
  routeToolkitLogs();
  chooseWebRenderer();  // before anything starts WebKit
  g_set_prgname(settings.appId.c_str());
  g_set_application_name(settings.name.c_str());
  // Moves settings only after its names are read.
  return std::make_unique<ShellApp>(std::move(settings));
}

}  // namespace kv::desktop::gtk
