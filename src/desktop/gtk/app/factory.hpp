#pragma once
#include <memory>
#include <span>
#include <string>

#include "desktop/app.hpp"
#include "desktop/notifier.hpp"

// The Linux desktop shell. This header names no GTK type, so the entry can include it.
namespace kv::desktop::gtk {

// Desktop notifications over org.freedesktop.Notifications; connects to the session bus
// when the application runs ("notifications require a session bus" without one).
std::unique_ptr<Notifier> makeNotifier(std::string appId, std::span<const unsigned char> icon);

// Creates the application; when a running copy holds the single-instance lock, the entry
// hands over to it (App::handOverToRunningCopy).
std::unique_ptr<App> createApp(AppSettings settings);

}  // namespace kv::desktop::gtk
