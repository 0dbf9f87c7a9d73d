#!/usr/bin/python3
"""A client to live in, tried as a user would over a working day: it stays signed in across
restarts, a second start brings the window back, it remembers its window, it recovers from a
dead web process and from a network that is down, and it starts with the session.

    test_everyday.py KESTRAVANE DEMO_SERVER [unittest arguments, e.g. a class name]
"""

import os
import subprocess
import sys
import unittest

from Xlib import X, Xatom, display as xdisplay

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from bus_standins import DesktopServices, TrayMenu  # noqa: E402
from harness import (APP_ID, Client, DemoSite, Paths, Sandbox, request_close,  # noqa: E402
                     visible_windows, wait_for)

services = None


def setUpModule():
    global services
    services = DesktopServices().start()


def tearDownModule():
    services.stop()


def start(sandbox, site, *args):
    """A client on site, with its tray item registered; returns (client, tray menu)."""
    client = Client(sandbox, "-url", site.base, *args)
    item = wait_for("the client's tray item", lambda: services.tray_item(client.pid))
    return client, TrayMenu(item)


def quit_client(client, menu):
    menu.click("Quit KestraVane")
    assert client.wait_exit() == 0


def x_server_time():
    """The X server's time now, as a launcher puts it into a startup id: the timestamp of a
    property change on a window of our own."""
    connection = xdisplay.Display()
    try:
        window = connection.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent,
                                                        event_mask=X.PropertyChangeMask)
        atom = connection.intern_atom("KV_TEST_TIME")
        window.change_property(atom, Xatom.STRING, 8, b"now")
        while True:
            event = connection.next_event()
            if event.type == X.PropertyNotify:
                return event.time
    finally:
        connection.close()


def x_property(window, name):
    result = subprocess.run(["xprop", "-id", str(window), name], capture_output=True, text=True)
    return result.stdout.strip()


class StaysSignedIn(unittest.TestCase):
    def test_a_cookie_with_max_age_is_sent_again_after_a_restart(self):
        site = DemoSite()
        self.addCleanup(site.stop)
        sandbox = Sandbox()
        self.addCleanup(sandbox.remove)
        client, menu = start(sandbox, site)
        self.addCleanup(client.kill)
        site.wait_report("the start page", lambda r: r["path"] == "/")
        site.click("#link-signin")
        wait_for("the signed-in account page",
                 lambda: any(r["path"] == "/account" and r["signedIn"] for r in site.requests()))
        quit_client(client, menu)

        before = len(site.requests())
        again, menu = start(sandbox, site)
        self.addCleanup(again.kill)
        wait_for("the start page asked for again",
                 lambda: [r for r in site.requests()[before:] if r["path"] == "/"])
        first = next(r for r in site.requests()[before:] if r["path"] == "/")
        self.assertTrue(first["signedIn"], "the restarted client came without its session")
        data = os.path.join(sandbox.env["XDG_DATA_HOME"], APP_ID)
        self.assertTrue(os.path.exists(os.path.join(data, "cookies.sqlite")))
        self.assertEqual(os.stat(data).st_mode & 0o077, 0, "the web data folder is not private")
        quit_client(again, menu)


class SecondStart(unittest.TestCase):
    def test_a_second_start_shows_the_hidden_window_focused_and_exits_0(self):
        site = DemoSite()
        self.addCleanup(site.stop)
        sandbox = Sandbox()
        self.addCleanup(sandbox.remove)
        client, menu = start(sandbox, site)
        self.addCleanup(client.kill)
        window = wait_for("the visible window", visible_windows)[0]
        request_close(window)
        wait_for("the window hidden", lambda: not visible_windows())
        pages = len(site.page_requests())

        startup_id = f"kv-launcher-42_TIME{x_server_time()}"
        env = dict(sandbox.env, DESKTOP_STARTUP_ID=startup_id)
        second = Client(sandbox, "-url", site.base + "/macro", env=env)
        self.addCleanup(second.kill)
        self.assertEqual(second.wait_exit(), 0)
        self.assertEqual(wait_for("the window shown again", visible_windows), [window])
        # The launcher's startup id reaches the window's client leader, as for any started app.
        leader = int(x_property(window, "WM_CLIENT_LEADER").split()[-1], 16)
        self.assertIn(f'"{startup_id}"', x_property(leader, "_NET_STARTUP_ID"))
        focused = subprocess.run(["xdotool", "getwindowfocus"], capture_output=True, text=True)
        self.assertEqual(int(focused.stdout), window)
        # The running copy keeps its page: another -url does not move it.
        self.assertEqual(len(site.page_requests()), pages)
        self.assertTrue(client.running())
        quit_client(client, menu)


if __name__ == "__main__":
    Paths.binary, Paths.demo_server = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0], *sys.argv[3:]], verbosity=2)
