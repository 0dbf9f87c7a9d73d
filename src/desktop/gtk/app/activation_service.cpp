#define G_LOG_DOMAIN "kv-app-activation-service"
#include "desktop/gtk/app/activation_service.hpp"

#include <algorithm>

#include "desktop/gtk/glib/caught.hpp"

namespace kv::desktop::gtk {

namespace {

constexpr char interfaceName[] = "org.freedesktop.Application";
constexpr char interfaceXml[] =
    "<node><interface name='org.freedesktop.Application'>"
    "<method name='Activate'><arg type='a{sv}' name='platform_data' direction='in'/></method>"
    "<method name='ActivateAction'><arg type='s' name='action_name' direction='in'/>"
    "<arg type='av' name='parameter' direction='in'/>"
    "<arg type='a{sv}' name='platform_data' direction='in'/></method>"
    "</interface></node>";
// A second start waits this long at most for the running copy before it ends anyway.
constexpr int ringTimeoutMs = 3000;
// Startup ids and tokens are short; anything longer is not one.
constexpr gsize maxStartupIdLength = 1024;

GDBusInterfaceInfo* interfaceInfo() {
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(interfaceXml, nullptr);
  return node ? node->interfaces[0] : nullptr;
}

std::string lookupString(GVariant* dictionary, const char* key) {
  const gchar* value = nullptr;
  gsize length = 0;
  GVariantPtr found(g_variant_lookup_value(dictionary, key, G_VARIANT_TYPE_STRING));
  if (found) value = g_variant_get_string(found.get(), &length);
  return value && length <= maxStartupIdLength ? std::string(value, length) : std::string();
}

// The token the caller handed on in its platform data, the child at index.
std::string startupIdIn(GVariant* parameters, gsize index) {
  GVariantPtr platformData(g_variant_get_child_value(parameters, index));
  std::string startupId = lookupString(platformData.get(), "activation-token");
  return startupId.empty() ? lookupString(platformData.get(), "desktop-startup-id") : startupId;
}

}  // namespace

std::string objectPathFor(const std::string& appId) {
  std::string path = "/" + appId;
  std::replace(path.begin(), path.end(), '.', '/');
  std::replace(path.begin(), path.end(), '-', '_');
  return path;
}

ActivationService::ActivationService(const std::string& appId, OnActivate onActivate,
                                     OnAction onAction)
    : objectPath_(objectPathFor(appId)),
      onActivate_(std::move(onActivate)),
      onAction_(std::move(onAction)) {
  // Replace: the lock says this copy is the one that runs, whoever held the name before.
  ownerId_ = g_bus_own_name(G_BUS_TYPE_SESSION, appId.c_str(), G_BUS_NAME_OWNER_FLAGS_REPLACE,
                            busAcquired, nullptr, nullptr, this, nullptr);
}

ActivationService::~ActivationService() {
  if (connection_ && registrationId_)
    g_dbus_connection_unregister_object(connection_.get(), registrationId_);
  if (ownerId_) g_bus_unown_name(ownerId_);
}

void ActivationService::busAcquired(GDBusConnection* connection, const gchar*,
                                    gpointer self) noexcept {
  auto* service = static_cast<ActivationService*>(self);
  static const GDBusInterfaceVTable vtable{methodCalled, nullptr, nullptr, {}};
  GDBusInterfaceInfo* info = interfaceInfo();
  if (!info || service->registrationId_) return;
  service->connection_ = retain(connection);
  service->registrationId_ = g_dbus_connection_register_object(
      connection, service->objectPath_.c_str(), info, &vtable, service, nullptr, nullptr);
}

void ActivationService::methodCalled(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                     const gchar* method, GVariant* parameters,
                                     GDBusMethodInvocation* invocation, gpointer self) noexcept {
  auto* service = static_cast<ActivationService*>(self);
  if (g_strcmp0(method, "ActivateAction") == 0) {
    service->activateAction(parameters, invocation);
    return;
  }
  if (g_strcmp0(method, "Activate") != 0) {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                          "unknown method");
    return;
  }
  // Answered first: the caller is a process that wants to end, not to wait for the window.
  std::string startupId;
  try {
    startupId = startupIdIn(parameters, 0);
  } catch (...) {
    logCaught(G_LOG_DOMAIN, "reading an activation's token");
  }
  g_dbus_method_invocation_return_value(invocation, nullptr);
  try {
    if (service->onActivate_) service->onActivate_(std::move(startupId));
  } catch (...) {
    logCaught(G_LOG_DOMAIN, "showing the window for a second start");
  }
}

void ActivationService::activateAction(GVariant* parameters,
                                       GDBusMethodInvocation* invocation) noexcept {
  bool known = false;
  bool plain = false;
  std::string name;
  try {
    const gchar* action = nullptr;
    g_variant_get_child(parameters, 0, "&s", &action);
    name = action ? action : "";
    GVariantPtr parameter(g_variant_get_child_value(parameters, 1));
    // The launcher's shortcuts take no parameter; one that comes with one is not theirs.
    plain = g_variant_n_children(parameter.get()) == 0;
    if (plain && onAction_) known = onAction_(name, startupIdIn(parameters, 2));
  } catch (...) {
    logCaught(G_LOG_DOMAIN, "running a launcher action");
  }
  g_debug("launcher action %s: %s", known ? "shown" : "refused",
          known   ? "a shortcut of the desktop entry"
          : plain ? "no such action"
                  : "a parameter");
  if (known) {
    g_dbus_method_invocation_return_value(invocation, nullptr);
  } else {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.InvalidArgs",
                                               plain ? "no such action" : "takes no parameter");
  }
}

void ringRunningCopy(const std::string& appId, const std::string& desktopStartupId,
                     const std::string& activationToken) {
  GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!bus) return;
  GVariantBuilder platformData;
  g_variant_builder_init(&platformData, G_VARIANT_TYPE("a{sv}"));
  if (!desktopStartupId.empty() && g_utf8_validate(desktopStartupId.c_str(), -1, nullptr)) {
    g_variant_builder_add(&platformData, "{sv}", "desktop-startup-id",
                          g_variant_new_string(desktopStartupId.c_str()));
  }
  if (!activationToken.empty() && g_utf8_validate(activationToken.c_str(), -1, nullptr)) {
    g_variant_builder_add(&platformData, "{sv}", "activation-token",
                          g_variant_new_string(activationToken.c_str()));
  }
  GVariantPtr reply(g_dbus_connection_call_sync(
      bus.get(), appId.c_str(), objectPathFor(appId).c_str(), interfaceName, "Activate",
      g_variant_new("(a{sv})", &platformData), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
      ringTimeoutMs, nullptr, nullptr));
  g_dbus_connection_flush_sync(bus.get(), nullptr, nullptr);
}

}  // namespace kv::desktop::gtk
