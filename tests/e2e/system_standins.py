"""Stand-ins for the system services the client listens to: logind (PrepareForSleep) and
NetworkManager (its state and connectivity, as GLib's NetworkManager network monitor reads
them). Each owns its well-known name on the bus at `address` (the test's private session bus
stands in for the system bus: the client is given DBUS_SYSTEM_BUS_ADDRESS=that address) and
is served by a GLib main loop in a thread of its own."""

import threading

import gi

gi.require_version("Gio", "2.0")
gi.require_version("GLib", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

CALL_TIMEOUT_MS = 5000

NM_NAME = "org.freedesktop.NetworkManager"
NM_PATH = "/org/freedesktop/NetworkManager"
NM_XML = """
<node>
  <interface name="org.freedesktop.NetworkManager">
    <property name="State" type="u" access="read"/>
    <property name="Connectivity" type="u" access="read"/>
    <property name="Metered" type="u" access="read"/>
    <property name="NetworkingEnabled" type="b" access="read"/>
    <signal name="StateChanged"><arg name="state" type="u"/></signal>
  </interface>
</node>
"""
# NetworkManager's numbers: NMState and NMConnectivityState.
NM_STATE_DISCONNECTED, NM_STATE_CONNECTED_GLOBAL = 20, 70
NM_CONNECTIVITY_NONE, NM_CONNECTIVITY_FULL = 1, 4
NM_METERED_NO = 4


class _BusService:
    """A connection of its own to the bus at address, served in a thread."""

    def __init__(self, address, name):
        self._address = address
        self._name = name
        self._ready = threading.Event()
        self._failure = None
        self._loop = None
        self._context = None
        self.connection = None
        self._thread = threading.Thread(target=self._serve, name=name, daemon=True)

    def start(self):
        self._thread.start()
        if not self._ready.wait(10):
            raise RuntimeError(f"the {self._name} stand-in did not come up within 10 s")
        if self._failure:
            raise RuntimeError(f"the {self._name} stand-in failed: {self._failure}")
        return self

    def stop(self):
        if self._loop:
            self._context.invoke_full(GLib.PRIORITY_DEFAULT, self._loop.quit)
        self._thread.join(5)

    def run_in_loop(self, action):
        """Runs action on the service's thread and waits for it."""
        done = threading.Event()

        def call():
            try:
                action()
            finally:
                done.set()
            return False

        self._context.invoke_full(GLib.PRIORITY_DEFAULT, call)
        if not done.wait(5):
            raise RuntimeError(f"the {self._name} stand-in did not answer")

    def register(self):
        """Registers the service's objects on self.connection (on its thread)."""

    def _serve(self):
        self._context = GLib.MainContext()
        self._context.push_thread_default()
        try:
            self.connection = Gio.DBusConnection.new_for_address_sync(
                self._address,
                Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
                | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
            self.register()
            reply = self.connection.call_sync(
                "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "RequestName", GLib.Variant("(su)", (self._name, 4)),  # 4: do not queue
                GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE, CALL_TIMEOUT_MS, None)
            if reply.unpack()[0] != 1:
                raise GLib.Error(f"cannot own {self._name}")
            self._loop = GLib.MainLoop(self._context)
        except GLib.Error as error:
            self._failure = error.message
            self._ready.set()
            return
        self._ready.set()
        self._loop.run()
        self.connection.close_sync(None)
        self._context.pop_thread_default()


class FakeLogind(_BusService):
    """Says that the machine goes to sleep and wakes up."""

    def __init__(self, address):
        super().__init__(address, "org.freedesktop.login1")

    def _prepare_for_sleep(self, going):
        self.run_in_loop(lambda: self.connection.emit_signal(
            None, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
            GLib.Variant("(b)", (going,))))

    def sleep(self):
        self._prepare_for_sleep(True)

    def wake(self):
        self._prepare_for_sleep(False)

    def wake_up(self):
        """A sleep and the wake-up after it."""
        self.sleep()
        self.wake()


class FakeNetworkManager(_BusService):
    """NetworkManager's main object with the properties GLib's monitor reads; connected to
    the internet until told otherwise."""

    def __init__(self, address):
        super().__init__(address, NM_NAME)
        self._state = NM_STATE_CONNECTED_GLOBAL
        self._connectivity = NM_CONNECTIVITY_FULL

    def register(self):
        self.connection.register_object(
            NM_PATH, Gio.DBusNodeInfo.new_for_xml(NM_XML).interfaces[0], None,
            self._get_property, None)

    def _properties(self):
        return {"State": GLib.Variant("u", self._state),
                "Connectivity": GLib.Variant("u", self._connectivity),
                "Metered": GLib.Variant("u", NM_METERED_NO),
                "NetworkingEnabled": GLib.Variant("b", True)}

    def _get_property(self, connection, sender, path, interface, name):
        return self._properties().get(name)

    def _set(self, state, connectivity):
        def change():
            self._state, self._connectivity = state, connectivity
            self.connection.emit_signal(
                None, NM_PATH, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                GLib.Variant("(sa{sv}as)", (NM_NAME, self._properties(), [])))
            self.connection.emit_signal(None, NM_PATH, NM_NAME, "StateChanged",
                                        GLib.Variant("(u)", (state,)))
            self.connection.flush_sync(None)
        self.run_in_loop(change)

    def disconnect(self):
        self._set(NM_STATE_DISCONNECTED, NM_CONNECTIVITY_NONE)

    def connect(self):
        self._set(NM_STATE_CONNECTED_GLOBAL, NM_CONNECTIVITY_FULL)
