#pragma once
#include <glib.h>

// The desktop's notification server as the notifier talks to it: its names on the session bus
// and the time limits of the talk, in one place.
namespace kv::desktop::gtk::notificationServer {

inline constexpr char busName[] = "org.freedesktop.Notifications";
inline constexpr char objectPath[] = "/org/freedesktop/Notifications";
inline constexpr char interfaceName[] = "org.freedesktop.Notifications";

// How long a call waits for the server's answer: a server that hangs holds up no bubble and
// no end of the process for longer.
inline constexpr int replyTimeoutMs = 5000;

// How long a bubble stays on the screen: -1 leaves it to the server and the user's settings.
inline constexpr gint32 bubbleTimeoutMs = -1;

// NotificationClosed's reason when the closing was ours (CloseNotification).
inline constexpr guint32 closedByCall = 3;

}  // namespace kv::desktop::gtk::notificationServer
