"""The case class every end-to-end test of the client builds on."""

import os
import unittest

from bus_standins import DesktopServices, TrayMenu
from harness import Client, DemoSite, Sandbox, wait_for


class ClientCase(unittest.TestCase):
    """The kestravane binary on the demo site, in a session of its own: stand-ins for the
    tray host, the notification server and the dock on the session bus (self.services), the
    demo site on a loopback port (self.site), and a sandbox with a private HOME, XDG folders,
    runtime folder and URL opener (self.sandbox).

    A case says only what differs from the plain start, as class attributes:

        site_options        options for demo/server.py, e.g. ("--release-down",)
        site_path           where on the site the client starts, e.g. "/__alerts"
        client_env          variables added to the client's environment
        client_env_dropped  variables taken out of it
        notifications       the notification stand-in: "answer", "absent" or "silent"
        color_scheme        the settings portal stand-in's colour scheme (0 none, 1 dark,
                            2 light; self.services.set_color_scheme switches it), or None
                            (the default): no settings portal on the bus
        other_site          True: a second demo site, the other host, as self.other
        downloads_folder    True: the user's download folder made, as self.downloads
        shared_client       True: one client for the whole class, started before the first
                            test as self.client (self.client.item and .menu are its tray item
                            and menu); each test leaves it running with its window visible.
                            False (the default): services, site and sandbox are new for each
                            test, which starts the clients it needs with self.start_client().

    With a shared client, prepare() runs after the site and sandbox are there and before the
    client starts (to seed its state, say); a setUpClass that calls super() first can wait
    for whatever page the tests begin on.

    To add a case: subclass ClientCase in a test_*.py file that ends with
    `if __name__ == "__main__": run_tests()`, set the attributes above, write test_ methods,
    and register the class in CMakeLists.txt: kv_e2e_test(NAME FILE CLASS) runs it on X11 and
    on Wayland, kv_e2e_session_test on one display server only.
    """

    site_options = ()
    site_path = ""
    client_env = {}
    client_env_dropped = ()
    notifications = "answer"
    color_scheme = None
    other_site = False
    downloads_folder = False
    shared_client = False

    @classmethod
    def setUpClass(cls):
        if cls.shared_client:
            cls._set_up(cls, cls.addClassCleanup)
            cls.prepare()
            cls.client = cls._start(cls, cls.addClassCleanup, cls.sandbox, None, (), {}, True)

    def setUp(self):
        if not self.shared_client:
            self._set_up(self, self.addCleanup)

    @classmethod
    def prepare(cls):
        """Runs before the shared client starts."""

    def fresh_sandbox(self):
        """Another sandbox, removed after the test: a start that finds nothing left behind."""
        return self._new_sandbox(self.addCleanup)

    def start_client(self, *args, url=None, env=None, sandbox=None, tray=True):
        """A client, ended after the test. url: where it starts (None: the site at site_path;
        False: no -url at all). env: variables added to its environment, a value of None
        taking one out. tray: wait until its tray item is registered and set its item and
        menu."""
        return self._start(self, self.addCleanup, sandbox or self.sandbox, url, args, env or {},
                           tray)

    # The fixture is built on the class for a shared client and on the test otherwise: these
    # take the one it lives on (holder) and how to undo what they make (add_cleanup).

    @staticmethod
    def _set_up(holder, add_cleanup):
        holder.services = DesktopServices(holder.notifications,
                                           holder.color_scheme).start()
        add_cleanup(holder.services.stop)
        holder.site = DemoSite(*holder.site_options)
        add_cleanup(holder.site.stop)
        holder.sandbox = ClientCase._new_sandbox(add_cleanup)
        if holder.other_site:
            holder.other = DemoSite()
            add_cleanup(holder.other.stop)
        if holder.downloads_folder:
            holder.downloads = os.path.join(holder.sandbox.home, "Downloads")
            os.makedirs(holder.downloads)

    @staticmethod
    def _new_sandbox(add_cleanup):
        sandbox = Sandbox()
        add_cleanup(sandbox.remove)
        return sandbox

    @staticmethod
    def _start(holder, add_cleanup, sandbox, url, args, added, tray):
        if url is None:
            url = holder.site.base + holder.site_path
        env = dict(sandbox.env, **holder.client_env)
        for name in holder.client_env_dropped:
            env.pop(name, None)
        for name, value in added.items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        client = Client(sandbox, *(["-url", url] if url is not False else []), *args, env=env)
        add_cleanup(client.kill)
        if tray:
            services = holder.services
            client.item = wait_for("the client's tray item", lambda: services.tray_item(client.pid))
            client.menu = TrayMenu(client.item)
        return client
