#define G_LOG_DOMAIN "kv-app-color-scheme"
#include "desktop/gtk/app/color_scheme.hpp"

#include <gtk/gtk.h>

#include <cstdlib>

#include "desktop/gtk/glib/caught.hpp"
#include "desktop/gtk/glib/signal.hpp"

namespace kv::desktop::gtk {

namespace {

constexpr char portalName[] = "org.freedesktop.portal.Desktop";
constexpr char portalPath[] = "/org/freedesktop/portal/desktop";
constexpr char settingsInterface[] = "org.freedesktop.portal.Settings";
constexpr char appearance[] = "org.freedesktop.appearance";
constexpr char colorSchemeKey[] = "color-scheme";
constexpr char gnomeSchema[] = "org.gnome.desktop.interface";
constexpr char preferDark[] = "gtk-application-prefer-dark-theme";
// A portal that is started on demand may take a while; the client does not wait for it.
constexpr int portalTimeoutMs = 5000;

// The number inside a value the portal sent: Read nests it one variant deeper than ReadOne.
std::optional<std::uint32_t> portalNumber(GVariant* value) {
  GVariantPtr held(g_variant_ref(value));
  while (held && g_variant_is_of_type(held.get(), G_VARIANT_TYPE_VARIANT))
    held.reset(g_variant_get_variant(held.get()));
  if (!held || !g_variant_is_of_type(held.get(), G_VARIANT_TYPE_UINT32)) return std::nullopt;
  return g_variant_get_uint32(held.get());
}

}  // namespace

ColorSchemeWatch::ColorSchemeWatch() {
  const char* theme = std::getenv("GTK_THEME");
  userTheme_ = theme && *theme;
  gboolean ownDark = FALSE;
  if (GtkSettings* settings = gtk_settings_get_default())
    g_object_get(settings, preferDark, &ownDark, nullptr);
  toolkitPrefersDark_ = ownDark;
  if (userTheme_) {
    apply();  // logs why nothing changes
    return;
  }
  g_bus_get(G_BUS_TYPE_SESSION, cancellable_.get(), onBus, this);
}

ColorSchemeWatch::~ColorSchemeWatch() {
  g_cancellable_cancel(cancellable_.get());
  if (bus_ && subscription_) g_dbus_connection_signal_unsubscribe(bus_.get(), subscription_);
}

void ColorSchemeWatch::onBus(GObject*, GAsyncResult* result, gpointer self) noexcept {
  GErrorHolder error;
  GObjectPtr<GDBusConnection> bus(g_bus_get_finish(result, error.out()));
  // Cancelled: the watch is gone.
  if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  auto* watch = static_cast<ColorSchemeWatch*>(self);
  if (!bus) {
    g_debug("no session bus: no settings portal to ask");
    watch->followGnome();
    return;
  }
  watch->bus_ = std::move(bus);
  // Subscribed first, so a change made while the first answer travels is not lost.
  watch->subscription_ = g_dbus_connection_signal_subscribe(
      watch->bus_.get(), portalName, settingsInterface, "SettingChanged", portalPath, appearance,
      G_DBUS_SIGNAL_FLAGS_NONE, onSettingChanged, watch, nullptr);
  watch->read("ReadOne");
}

void ColorSchemeWatch::read(const char* method) {
  g_dbus_connection_call(bus_.get(), portalName, portalPath, settingsInterface, method,
                         g_variant_new("(ss)", appearance, colorSchemeKey), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, portalTimeoutMs, cancellable_.get(), onRead, this);
}

void ColorSchemeWatch::onRead(GObject* bus, GAsyncResult* result, gpointer self) noexcept {
  GErrorHolder error;
  GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, error.out()));
  if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  auto* watch = static_cast<ColorSchemeWatch*>(self);
  try {
    // A portal older than ReadOne answers Read.
    if (error && g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD) &&
        !watch->askedRead_) {
      watch->askedRead_ = true;
      watch->read("Read");
      return;
    }
    if (!reply) {
      g_debug("no settings portal: %s", error.message().c_str());
      watch->followGnome();
      return;
    }
    GVariantPtr value(g_variant_get_child_value(reply.get(), 0));
    if (const auto number = portalNumber(value.get())) {
      watch->portal_ = kv::rules::colorSchemeFromPortal(*number);
    } else {
      watch->portal_ = kv::rules::ColorScheme::noPreference;
    }
    watch->apply();
  } catch (...) {
    logCaught(G_LOG_DOMAIN, "reading the desktop's colour scheme");
  }
}

void ColorSchemeWatch::onSettingChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                        const gchar*, GVariant* parameters,
                                        gpointer self) noexcept {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
  const gchar* group = nullptr;
  const gchar* key = nullptr;
  GVariant* value = nullptr;
  g_variant_get(parameters, "(&s&sv)", &group, &key, &value);
  GVariantPtr held(value);
  if (g_strcmp0(group, appearance) != 0 || g_strcmp0(key, colorSchemeKey) != 0) return;
  auto* watch = static_cast<ColorSchemeWatch*>(self);
  try {
    const auto number = portalNumber(held.get());
    watch->portal_ =
        number ? kv::rules::colorSchemeFromPortal(*number) : kv::rules::ColorScheme::noPreference;
    watch->apply();
  } catch (...) {
    logCaught(G_LOG_DOMAIN, "following the desktop's colour scheme");
  }
}

void ColorSchemeWatch::followGnome() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  GSettingsSchema* schema =
      source ? g_settings_schema_source_lookup(source, gnomeSchema, TRUE) : nullptr;
  const bool hasKey = schema && g_settings_schema_has_key(schema, colorSchemeKey);
  if (schema) g_settings_schema_unref(schema);
  if (hasKey && !gnomeSettings_) {
    gnomeSettings_.reset(g_settings_new(gnomeSchema));
    gnomeChanged_ = connect(gnomeSettings_.get(), "changed::color-scheme",
                            [this](GSettings*, const gchar*) { followGnome(); });
  }
  if (gnomeSettings_) {
    GCharPtr value(g_settings_get_string(gnomeSettings_.get(), colorSchemeKey));
    gnome_ = kv::rules::colorSchemeFromGnome(value ? value.get() : "");
  }
  apply();
}

void ColorSchemeWatch::apply() {
  const kv::rules::DarkStyle style =
      kv::rules::decideDarkStyle({.userTheme = userTheme_,
                                  .portal = portal_,
                                  .gnome = gnome_,
                                  .toolkitPrefersDark = toolkitPrefersDark_});
  g_debug("dark style %s: %.*s",
          !style.apply ? "left alone"
          : style.dark ? "on"
                       : "off",
          static_cast<int>(style.reason.size()), style.reason.data());
  GtkSettings* settings = gtk_settings_get_default();
  if (!style.apply || !settings) return;
  gboolean now = FALSE;
  g_object_get(settings, preferDark, &now, nullptr);
  if (static_cast<bool>(now) != style.dark) g_object_set(settings, preferDark, style.dark, nullptr);
}

}  // namespace kv::desktop::gtk
