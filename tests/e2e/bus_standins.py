"""Stand-ins for the desktop services the client talks to over the session bus: a tray host
(org.kde.StatusNotifierWatcher), a notification server (org.freedesktop.Notifications), a
dock that listens for com.canonical.Unity.LauncherEntry counts and, when asked for, the
settings portal (org.freedesktop.portal.Settings) with the desktop's colour scheme.
Both live in the test process on a connection of their own, served by a GLib main loop in
a thread, and record what the client asked of them."""

import threading

import gi

gi.require_version("Gio", "2.0")
gi.require_version("GLib", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

WATCHER_NAME = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
NOTIFICATIONS_NAME = "org.freedesktop.Notifications"
NOTIFICATIONS_PATH = "/org/freedesktop/Notifications"
PORTAL_NAME = "org.freedesktop.portal.Desktop"
PORTAL_PATH = "/org/freedesktop/portal/desktop"
CALL_TIMEOUT_MS = 5000

PORTAL_XML = """
<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="ReadAll">
      <arg name="namespaces" type="as" direction="in"/>
      <arg name="value" type="a{sa{sv}}" direction="out"/>
    </method>
    <method name="Read">
      <arg name="namespace" type="s" direction="in"/>
      <arg name="key" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="ReadOne">
      <arg name="namespace" type="s" direction="in"/>
      <arg name="key" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <signal name="SettingChanged">
      <arg name="namespace" type="s"/><arg name="key" type="s"/><arg name="value" type="v"/>
    </signal>
  </interface>
</node>
"""

WATCHER_XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg name="service" type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg name="service" type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>
"""

NOTIFICATIONS_XML = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg name="app_name" type="s" direction="in"/>
      <arg name="replaces_id" type="u" direction="in"/>
      <arg name="app_icon" type="s" direction="in"/>
      <arg name="summary" type="s" direction="in"/>
      <arg name="body" type="s" direction="in"/>
      <arg name="actions" type="as" direction="in"/>
      <arg name="hints" type="a{sv}" direction="in"/>
      <arg name="expire_timeout" type="i" direction="in"/>
      <arg name="id" type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg name="id" type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg name="capabilities" type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg name="name" type="s" direction="out"/>
      <arg name="vendor" type="s" direction="out"/>
      <arg name="version" type="s" direction="out"/>
      <arg name="spec_version" type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg name="id" type="u"/><arg name="reason" type="u"/></signal>
    <signal name="ActionInvoked"><arg name="id" type="u"/><arg name="action_key" type="s"/></signal>
  </interface>
</node>
"""


def _interface(xml):
    return Gio.DBusNodeInfo.new_for_xml(xml).interfaces[0]


def _sender_pid(connection, sender):
    try:
        reply = connection.call_sync(
            "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "GetConnectionUnixProcessID", GLib.Variant("(s)", (sender,)),
            GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE, CALL_TIMEOUT_MS, None)
        return reply.unpack()[0]
    except GLib.Error:
        return None


class TrayItem:
    """One registered StatusNotifierItem: who registered it and where it lives."""

    def __init__(self, sender, service, pid):
        self.pid = pid
        # An item registers either its object path (bus name = sender) or a bus name.
        if service.startswith("/"):
            self.bus_name, self.path = sender, service
        else:
            self.bus_name, self.path = service, "/StatusNotifierItem"

    @property
    def id(self):
        return self.bus_name + self.path


class Notification:
    def __init__(self, pid, args, notification_id):
        (self.app_name, self.replaces_id, self.icon, self.summary, self.body, self.actions,
         self.hints, self.expire_timeout) = args
        self.pid = pid
        self.id = notification_id

    def __repr__(self):
        return (f"Notification(pid={self.pid}, app={self.app_name!r}, replaces={self.replaces_id}, "
                f"summary={self.summary!r}, body={self.body!r}, hints={sorted(self.hints)})")


class DesktopServices:
    """Owns the tray host and notification server names on the session bus until stopped.
    notifications: "answer" (the default), "absent" (no notification server on the bus) or
    "silent" (Notify calls are recorded and never answered).
    color_scheme: None (no settings portal on the bus) or the portal's
    org.freedesktop.appearance color-scheme (0 no preference, 1 dark, 2 light)."""

    def __init__(self, notifications="answer", color_scheme=None):
        self._color_scheme = color_scheme
        if notifications not in ("answer", "absent", "silent"):
            raise ValueError(f"unknown notification server kind {notifications!r}")
        self._notification_kind = notifications
        self._unanswered = []  # held so that no reply is ever sent for them
        self._lock = threading.Lock()
        self._items = []
        self._notifications = []
        self._closed_ids = []
        self._launcher_updates = []
        self._next_id = 1
        self._ready = threading.Event()
        self._failure = None
        self._loop = None
        self._context = None
        self._connection = None
        self._thread = threading.Thread(target=self._serve, name="bus-standins", daemon=True)

    # -- life cycle --------------------------------------------------------------------

    def start(self):
        self._thread.start()
        if not self._ready.wait(10):
            raise RuntimeError("the bus stand-ins did not come up within 10 s")
        if self._failure:
            raise RuntimeError(f"the bus stand-ins failed: {self._failure}")
        return self

    def stop(self):
        if self._loop:
            self._context.invoke_full(GLib.PRIORITY_DEFAULT, self._loop.quit)
        self._thread.join(5)

    def _serve(self):
        self._context = GLib.MainContext()
        self._context.push_thread_default()
        try:
            address = Gio.dbus_address_get_for_bus_sync(Gio.BusType.SESSION, None)
            self._connection = Gio.DBusConnection.new_for_address_sync(
                address,
                Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
                | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
                None, None)
            self._connection.register_object(
                WATCHER_PATH, _interface(WATCHER_XML), self._on_watcher_call,
                self._on_watcher_property, None)
            if self._notification_kind != "absent":
                self._connection.register_object(
                    NOTIFICATIONS_PATH, _interface(NOTIFICATIONS_XML),
                    self._on_notifications_call, None, None)
            self._connection.signal_subscribe(
                "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
                "/org/freedesktop/DBus", None, Gio.DBusSignalFlags.NONE,
                self._on_name_owner_changed)
            self._connection.signal_subscribe(
                None, "com.canonical.Unity.LauncherEntry", "Update", None, None,
                Gio.DBusSignalFlags.NONE, self._on_launcher_update)
            if self._color_scheme is not None:
                self._connection.register_object(
                    PORTAL_PATH, _interface(PORTAL_XML), self._on_portal_call, None, None)
                self._own(PORTAL_NAME)
            self._own(WATCHER_NAME)
            if self._notification_kind != "absent":
                self._own(NOTIFICATIONS_NAME)
            self._loop = GLib.MainLoop(self._context)
        except GLib.Error as error:
            self._failure = error.message
            self._ready.set()
            return
        self._ready.set()
        self._loop.run()
        # Gives the names up, so another set of stand-ins may own them in this session.
        self._connection.close_sync(None)
        self._context.pop_thread_default()

    def _own(self, name):
        reply = self._connection.call_sync(
            "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", GLib.Variant("(su)", (name, 4)),  # 4: do not queue
            GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE, CALL_TIMEOUT_MS, None)
        if reply.unpack()[0] != 1:  # 1: primary owner
            raise GLib.Error(f"cannot own {name}: it has another owner")

    # -- settings portal ---------------------------------------------------------------

    def _on_portal_call(self, connection, sender, path, interface, method, params, invocation):
        namespace, key = params.unpack()[:2] if method != "ReadAll" else ("", "")
        if method == "ReadAll" or (namespace, key) != ("org.freedesktop.appearance",
                                                       "color-scheme"):
            invocation.return_dbus_error("org.freedesktop.portal.Error.NotFound", "not found")
            return
        value = GLib.Variant("u", self._color_scheme)
        if method == "Read":  # the older method nests the value one variant deeper
            value = GLib.Variant("v", value)
        invocation.return_value(GLib.Variant("(v)", (value,)))

    def set_color_scheme(self, value):
        """The desktop switches its colour scheme; the portal tells its listeners."""
        def emit():
            self._color_scheme = value
            self._connection.emit_signal(
                None, PORTAL_PATH, "org.freedesktop.portal.Settings", "SettingChanged",
                GLib.Variant("(ssv)", ("org.freedesktop.appearance", "color-scheme",
                                       GLib.Variant("u", value))))
        self._context.invoke_full(GLib.PRIORITY_DEFAULT, emit)

    # -- tray host ---------------------------------------------------------------------

    def _on_watcher_call(self, connection, sender, path, interface, method, params, invocation):
        if method == "RegisterStatusNotifierItem":
            item = TrayItem(sender, params.unpack()[0], _sender_pid(connection, sender))
            with self._lock:
                self._items = [i for i in self._items if i.id != item.id] + [item]
            connection.emit_signal(None, WATCHER_PATH, WATCHER_NAME,
                                   "StatusNotifierItemRegistered", GLib.Variant("(s)", (item.id,)))
        elif method == "RegisterStatusNotifierHost":
            connection.emit_signal(None, WATCHER_PATH, WATCHER_NAME,
                                   "StatusNotifierHostRegistered", None)
        invocation.return_value(None)

    def _on_watcher_property(self, connection, sender, path, interface, name):
        if name == "RegisteredStatusNotifierItems":
            with self._lock:
                return GLib.Variant("as", [i.id for i in self._items])
        if name == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", True)
        if name == "ProtocolVersion":
            return GLib.Variant("i", 0)
        return None

    def _on_name_owner_changed(self, connection, sender, path, interface, signal, params):
        name, _old_owner, new_owner = params.unpack()
        if new_owner:
            return
        with self._lock:
            gone = [i for i in self._items if i.bus_name == name]
            self._items = [i for i in self._items if i.bus_name != name]
        for item in gone:
            connection.emit_signal(None, WATCHER_PATH, WATCHER_NAME,
                                   "StatusNotifierItemUnregistered",
                                   GLib.Variant("(s)", (item.id,)))

    def tray_item(self, pid):
        """The tray item that process pid registered last, or None."""
        with self._lock:
            mine = [i for i in self._items if i.pid == pid]
        return mine[-1] if mine else None

    # -- notification server -----------------------------------------------------------

    def _on_notifications_call(self, connection, sender, path, interface, method, params,
                               invocation):
        if method == "Notify":
            args = params.unpack()
            pid = _sender_pid(connection, sender)
            with self._lock:
                # A replaced bubble keeps its id, as real servers do.
                notification_id = args[1] or self._next_id
                if not args[1]:
                    self._next_id += 1
                self._notifications.append(Notification(pid, args, notification_id))
                if self._notification_kind == "silent":
                    self._unanswered.append(invocation)
                    return
            invocation.return_value(GLib.Variant("(u)", (notification_id,)))
        elif method == "CloseNotification":
            notification_id = params.unpack()[0]
            with self._lock:
                self._closed_ids.append(notification_id)
            invocation.return_value(None)
            connection.emit_signal(None, NOTIFICATIONS_PATH, NOTIFICATIONS_NAME,
                                   "NotificationClosed", GLib.Variant("(uu)", (notification_id, 3)))
        elif method == "GetCapabilities":
            invocation.return_value(
                GLib.Variant("(as)", (["actions", "body", "body-markup", "icon-static", "sound"],)))
        elif method == "GetServerInformation":
            invocation.return_value(
                GLib.Variant("(ssss)", ("kv-test-notifications", "KestraVane tests", "1", "1.2")))
        else:
            invocation.return_value(None)

    def notifications(self, pid=None):
        """The Notify calls of process pid, or of every process."""
        with self._lock:
            return [n for n in self._notifications if pid is None or n.pid == pid]

    def closed_ids(self):
        """The ids that CloseNotification was called with, in order."""
        with self._lock:
            return list(self._closed_ids)

    def click(self, notification_id, activation_token=None):
        """What a server does when the user clicks a bubble: the activation token first,
        where it has one, then the default action."""
        if activation_token:
            self._emit_notification_signal("ActivationToken", "(us)",
                                           (notification_id, activation_token))
        self._emit_notification_signal("ActionInvoked", "(us)", (notification_id, "default"))

    def dismiss(self, notification_id):
        """The user closed the bubble (reason 2)."""
        self._emit_notification_signal("NotificationClosed", "(uu)", (notification_id, 2))

    def _emit_notification_signal(self, name, signature, values):
        self._connection.emit_signal(None, NOTIFICATIONS_PATH, NOTIFICATIONS_NAME, name,
                                     GLib.Variant(signature, values))

    # -- dock --------------------------------------------------------------------------

    def _on_launcher_update(self, connection, sender, path, interface, signal, params):
        app_uri, properties = params.unpack()
        pid = _sender_pid(connection, sender)
        with self._lock:
            self._launcher_updates.append((pid, app_uri, properties))

    def launcher_updates(self, pid):
        """The LauncherEntry Update signals of process pid: (application URI, properties)."""
        with self._lock:
            return [(uri, props) for p, uri, props in self._launcher_updates if p == pid]


def tray_properties(item, names=("Title", "IconName", "XAyatanaLabel")):
    """Some StatusNotifierItem properties of a tray item, read over the bus."""
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    reply = bus.call_sync(item.bus_name, item.path, "org.freedesktop.DBus.Properties", "GetAll",
                          GLib.Variant("(s)", ("org.kde.StatusNotifierItem",)), None,
                          Gio.DBusCallFlags.NONE, CALL_TIMEOUT_MS, None)
    everything = reply.unpack()[0]
    return {name: everything.get(name) for name in names}


class TrayMenu:
    """Reads and clicks a tray item's menu over com.canonical.dbusmenu, from the test
    thread, on the process's shared session connection."""

    def __init__(self, item):
        self._item = item
        self._bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        menu = self._call(item.path, "org.freedesktop.DBus.Properties", "Get",
                          GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", "Menu")))
        self._menu_path = menu[0]

    def _call(self, path, interface, method, params):
        reply = self._bus.call_sync(self._item.bus_name, path, interface, method, params, None,
                                    Gio.DBusCallFlags.NONE, CALL_TIMEOUT_MS, None)
        return reply.unpack()

    def entries(self):
        """The visible top-level entries as (id, label) pairs; a separator's label is None."""
        _revision, (_root, _props, children) = self._call(
            self._menu_path, "com.canonical.dbusmenu", "GetLayout",
            GLib.Variant("(iias)", (0, -1, [])))
        entries = []
        for child_id, props, _grandchildren in children:
            if not props.get("visible", True):
                continue
            is_separator = props.get("type") == "separator"
            entries.append((child_id, None if is_separator else props.get("label", "")))
        return entries

    def labels(self):
        return [label for _, label in self.entries()]

    def click(self, label):
        ids = [entry_id for entry_id, entry_label in self.entries() if entry_label == label]
        if not ids:
            raise AssertionError(f"no tray entry {label!r} in {self.labels()}")
        self._call(self._menu_path, "com.canonical.dbusmenu", "Event",
                   GLib.Variant("(isvu)", (ids[0], "clicked", GLib.Variant("i", 0), 0)))
