#pragma once
#include <gio/gio.h>

#include <functional>
#include <string>

#include "desktop/gtk/glib/glib_ptr.hpp"

namespace kv::desktop::gtk {

// The running copy's doorbell. It owns the application id on the session bus and answers
// org.freedesktop.Application: Activate, the call a desktop (or a second start) makes to bring
// an application forward, and ActivateAction, a launcher's shortcut (the desktop entry's
// Actions) by its name. The single-instance lock alone decides which copy runs; the bus only
// carries the ring.
class ActivationService final {
 public:
  // Both run on the UI thread with the startup id or activation token the caller passed on
  // (empty when none). onAction answers whether it knew the action; none of them takes a
  // parameter.
  using OnActivate = std::function<void(std::string startupId)>;
  using OnAction = std::function<bool(const std::string& action, std::string startupId)>;
  ActivationService(const std::string& appId, OnActivate onActivate, OnAction onAction);
  ActivationService(const ActivationService&) = delete;
  ActivationService& operator=(const ActivationService&) = delete;
  ActivationService(ActivationService&&) = delete;
  ActivationService& operator=(ActivationService&&) = delete;
  ~ActivationService();

 private:
  static void busAcquired(GDBusConnection* connection, const gchar*, gpointer self) noexcept;
  static void methodCalled(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                           const gchar* method, GVariant* parameters,
                           GDBusMethodInvocation* invocation, gpointer self) noexcept;
  void activateAction(GVariant* parameters, GDBusMethodInvocation* invocation) noexcept;

  std::string objectPath_;
  OnActivate onActivate_;
  OnAction onAction_;
  guint ownerId_ = 0;
  GObjectPtr<GDBusConnection> connection_;
  guint registrationId_ = 0;
};

// From a second start: asks the copy that holds the lock to show its main window, passing on
// the launcher's startup id and activation token. Waits a short while at most; without a
// session bus, or when nobody answers, it does nothing.
void ringRunningCopy(const std::string& appId, const std::string& desktopStartupId,
                     const std::string& activationToken);

// "/eu/kestravane/Desktop" for "eu.kestravane.Desktop", as the D-Bus conventions map it.
std::string objectPathFor(const std::string& appId);

}  // namespace kv::desktop::gtk
