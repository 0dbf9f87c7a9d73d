#!/usr/bin/python3
"""A client to live in, tried as a user would over a working day: it stays signed in across
restarts, a second start brings the window back, it remembers its window, it recovers from a
dead web process and from a network that is down, it starts with the session, and it is
steered from the keyboard and the mouse as a browser is.

    test_everyday.py KESTRAVANE DEMO_SERVER [unittest arguments, e.g. a class name]
"""

import os
import signal
import socket
import subprocess
import time

from Xlib import X, Xatom, display as xdisplay  # noqa: E402

from client_case import ClientCase  # noqa: E402
from harness import (APP_ID, DemoSite, Paths, processes, request_close,  # noqa: E402
                     run_tests, visible_windows, wait_for)
from system_standins import FakeLogind  # noqa: E402

# The window's title while the site cannot be reached, as xdotool searches for it.
OFFLINE_TITLE = "KestraVane — offline since [0-9][0-9]:[0-9][0-9]"


def quit_client(client):
    client.menu.click("Quit KestraVane")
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


class StaysSignedIn(ClientCase):
    def test_a_cookie_with_max_age_is_sent_again_after_a_restart(self):
        site = self.site
        client = self.start_client()
        site.wait_report("the start page", lambda r: r["path"] == "/")
        site.click("#link-signin")
        wait_for("the signed-in account page",
                 lambda: any(r["path"] == "/account" and r["signedIn"] for r in site.requests()))
        quit_client(client)

        before = len(site.requests())
        again = self.start_client()
        wait_for("the start page asked for again",
                 lambda: [r for r in site.requests()[before:] if r["path"] == "/"])
        first = next(r for r in site.requests()[before:] if r["path"] == "/")
        self.assertTrue(first["signedIn"], "the restarted client came without its session")
        data = os.path.join(self.sandbox.env["XDG_DATA_HOME"], APP_ID)
        self.assertTrue(os.path.exists(os.path.join(data, "cookies.sqlite")))
        self.assertEqual(os.stat(data).st_mode & 0o077, 0, "the web data folder is not private")
        quit_client(again)


class SecondStart(ClientCase):
    def test_a_second_start_shows_the_hidden_window_focused_and_exits_0(self):
        site = self.site
        client = self.start_client()
        window = wait_for("the visible window", visible_windows)[0]
        request_close(window)
        wait_for("the window hidden", lambda: not visible_windows())
        pages = len(site.page_requests())

        # Without a session bus there is no doorbell: the second start still ends with 0.
        no_bus = self.start_client(
            url=False, env={"DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent"}, tray=False)
        self.assertEqual(no_bus.wait_exit(), 0)
        self.assertEqual(visible_windows(), [])

        startup_id = f"kv-launcher-42_TIME{x_server_time()}"
        second = self.start_client(url=site.base + "/macro",
                                   env={"DESKTOP_STARTUP_ID": startup_id}, tray=False)
        self.assertEqual(second.wait_exit(), 0)
        self.assertEqual(wait_for("the window shown again", visible_windows), [window])
        focused = subprocess.run(["xdotool", "getwindowfocus"], capture_output=True, text=True)
        self.assertEqual(int(focused.stdout), window)
        # The running copy keeps its page: another -url does not move it.
        self.assertEqual(len(site.page_requests()), pages)
        self.assertTrue(client.running())
        quit_client(client)


def geometry(window):
    """(x, y, width, height) of the window on the screen."""
    result = subprocess.run(["xdotool", "getwindowgeometry", str(window)],
                            capture_output=True, text=True)
    found = {}
    for line in result.stdout.splitlines():
        words = line.split()
        if words and words[0] == "Position:":
            found["at"] = tuple(int(n) for n in words[1].split(","))
        elif words and words[0] == "Geometry:":
            found["size"] = tuple(int(n) for n in words[1].split("x"))
    return (*found["at"], *found["size"]) if len(found) == 2 else None


def window_size(window):
    found = geometry(window)
    return found[2:] if found else None


def press(window, *keys):
    """Keys typed into the window, which gets the keyboard focus first."""
    subprocess.run(["xdotool", "windowfocus", "--sync", str(window)], check=True)
    for key in keys:
        subprocess.run(["xdotool", "key", "--clearmodifiers", key], check=True)


APP_MENU = ["About KestraVane", "Do Not Disturb", "Print…", "Start at Login", "Sign Out and Clear Data…",
            "Quit KestraVane"]


def pick_from_app_menu(window, label):
    """Picks an entry of the window's application menu with the keyboard, as a user can:
    F10 opens the menu, the arrows walk its entries (separators are skipped)."""
    press(window, "F10", *["Down"] * (APP_MENU.index(label) + 1), "Return")


def web_processes(pid):
    """The WebKit web processes started under pid, however deep."""
    children = {}
    for process in processes():
        children.setdefault(process.parent, []).append(process)
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            todo.append(child.pid)
            if child.name.startswith("WebKitWebProces"):
                found.append(child.pid)
    return found


class RemembersWindow(ClientCase):
    def test_size_and_zoom_come_back_after_a_restart(self):
        site = self.site
        state = os.path.join(self.sandbox.env["XDG_STATE_HOME"], APP_ID, "window.ini")
        os.makedirs(os.path.dirname(state))
        # What a start finds in the state file, and where the window opens: the screen is
        # 1600x1000, so the default 1440x900 fits, a saved 3000x2000 is cut to the screen, and
        # a place on no monitor is not taken (the window is centred), nor one where the window,
        # cut to the screen, would run off it.
        starts = [
            (b"[Window]\nwidth=99999999999\nheight=\x00\xff\nzoom=nan\n", (80, 50, 1440, 900)),
            (b"[Window]\nwidth=3000\nheight=2000\n", (0, 0, 1600, 1000)),
            (b"[Window]\nwidth=800\nheight=600\nx=5000\ny=5000\n", (400, 200, 800, 600)),
            (b"[Window]\nwidth=2600\nheight=640\nx=460\ny=100\n", (0, 180, 1600, 640)),
        ]
        for saved, expected in starts:
            with self.subTest(saved=saved):
                with open(state, "wb") as f:
                    f.write(saved)
                client = self.start_client()
                window = wait_for("the visible window", visible_windows)[0]
                wait_for(f"the window at {expected}", lambda: geometry(window) == expected)
                quit_client(client)

        client = self.start_client()
        window = wait_for("the visible window", visible_windows)[0]
        subprocess.run(["xdotool", "windowsize", "--sync", str(window), "1000", "700"], check=True)
        subprocess.run(["xdotool", "windowmove", "--sync", str(window), "120", "80"], check=True)
        plain = site.wait_report("the page at 1000 px", lambda r: r["innerWidth"] == 1000)
        press(window, "ctrl+equal")
        site.wait_report("the page zoomed in", lambda r: r["innerWidth"] < 950)
        quit_client(client)
        with open(state) as f:
            text = f.read()
        self.assertIn("width=1000\n", text)
        self.assertIn("height=700\n", text)
        self.assertEqual(os.stat(state).st_mode & 0o777, 0o600)

        before = site.report()["documentId"]
        client = self.start_client()
        window = wait_for("the visible window", visible_windows)[0]
        # On X11 the window goes back where it was, on a monitor that is there.
        self.assertEqual(geometry(window), (120, 80, 1000, 700))
        zoomed = site.wait_report("the page after the restart, laid out",
                                  lambda r: r["documentId"] != before and r["innerWidth"] > 0)
        self.assertAlmostEqual(plain["innerWidth"] / zoomed["innerWidth"], 1.1, delta=0.02)
        quit_client(client)


class NeverBlank(ClientCase):
    def test_a_killed_web_process_brings_the_page_back_three_times_a_minute(self):
        site = self.site
        client = self.start_client()
        report = site.wait_report("the start page", lambda r: r["path"] == "/")
        for crash in range(3):
            with self.subTest(crash=crash):
                for pid in wait_for("a web process", lambda: web_processes(client.pid)):
                    os.kill(pid, signal.SIGKILL)
                report = site.wait_report(
                    "the page back", lambda r, gone=report["documentId"]: r["documentId"] != gone,
                    timeout=10)
        # A fourth time in the minute: our own page, and no loop of reloads.
        pages = len(site.page_requests())
        for pid in wait_for("a web process", lambda: web_processes(client.pid)):
            os.kill(pid, signal.SIGKILL)
        time.sleep(4)
        self.assertEqual(len(site.page_requests()), pages)
        self.assertTrue(visible_windows())
        self.assertTrue(client.running())
        # The tray still brings the site back.
        client.menu.click("Morning briefing")
        site.wait_report("the start page again",
                         lambda r: r["documentId"] != report["documentId"])
        quit_client(client)

    def start_offline(self, env=None):
        """A client on a loopback port where no site answers yet, once its window shows: the
        window shows when the first load has ended, on the offline page. Returns the client,
        its window and the port."""
        port = free_port()
        client = self.start_client(url=f"http://127.0.0.1:{port}", env=env)
        window = wait_for("the window on the offline page",
                          lambda: visible_windows(OFFLINE_TITLE))[0]
        return client, window, port

    def site_comes_up(self, port):
        site = DemoSite("--port", str(port))
        self.addCleanup(site.stop)
        return site

    def test_with_the_site_down_the_offline_page_shows_and_the_site_follows_by_itself(self):
        client, _window, port = self.start_offline()
        site = self.site_comes_up(port)
        site.wait_report("the start page, loaded again by itself", lambda r: r["path"] == "/",
                         timeout=30)
        quit_client(client)

    def test_the_offline_page_retry_button_loads_the_site_at_once(self):
        client, window, port = self.start_offline()
        # Past the first retry (5 s), the next is 10 s away: the button must not wait for it.
        time.sleep(6)
        site = self.site_comes_up(port)
        press(window, "Tab", "Return")
        site.wait_report("the start page after Retry", lambda r: r["path"] == "/", timeout=5)
        quit_client(client)

    def test_waking_from_suspend_reloads_a_page_that_failed(self):
        login = FakeLogind(os.environ["DBUS_SESSION_BUS_ADDRESS"]).start()
        self.addCleanup(login.stop)
        client, _window, port = self.start_offline(
            env={"DBUS_SYSTEM_BUS_ADDRESS": os.environ["DBUS_SESSION_BUS_ADDRESS"]})
        # Past the first retry (5 s), the next is 10 s away: the wake-up must not wait for it.
        time.sleep(6)
        site = self.site_comes_up(port)
        login.wake_up()
        site.wait_report("the start page after the wake-up", lambda r: r["path"] == "/",
                         timeout=5)
        quit_client(client)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class StartsWithTheSession(ClientCase):
    def test_start_at_login_writes_a_valid_entry_that_starts_hidden(self):
        entry = os.path.join(self.sandbox.env["XDG_CONFIG_HOME"], "autostart", APP_ID + ".desktop")
        client = self.start_client()
        window = wait_for("the visible window", visible_windows)[0]
        pick_from_app_menu(window, "Start at Login")
        wait_for("the autostart entry", lambda: os.path.exists(entry))
        check = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
        self.assertEqual((check.returncode, check.stdout), (0, ""))
        with open(entry) as f:
            text = f.read()
        self.assertIn(f"Exec={os.path.realpath(Paths.binary)} -hidden\n", text)
        pick_from_app_menu(window, "Start at Login")
        wait_for("the autostart entry removed", lambda: not os.path.exists(entry))
        quit_client(client)

    def test_hidden_start_loads_the_page_off_screen(self):
        client = self.start_client("-hidden")
        self.site.wait_report("the start page, loaded while hidden", lambda r: r["path"] == "/")
        time.sleep(1)
        self.assertEqual(visible_windows(), [])
        client.menu.click("Open KestraVane")
        wait_for("the window shown from the tray", visible_windows)
        quit_client(client)


class SignsOut(ClientCase):
    def test_sign_out_asks_then_clears_the_session_and_loads_the_site(self):
        site = self.site
        client = self.start_client()
        window = wait_for("the visible window", visible_windows)[0]
        site.wait_report("the start page", lambda r: r["path"] == "/")
        site.click("#link-signin")
        wait_for("signed in",
                 lambda: any(r["path"] == "/account" and r["signedIn"] for r in site.requests()))
        site.wait_report("the account page", lambda r: r["path"] == "/account")
        before = len(site.requests())
        pick_from_app_menu(window, "Sign Out and Clear Data…")
        dialog = wait_for("the confirmation", lambda: visible_windows("Sign Out and Clear Data"))
        time.sleep(1)
        self.assertFalse([r for r in site.requests()[before:] if r["path"] == "/"],
                         "the site loaded before the user said yes")
        press(dialog[0], "alt+s")
        wait_for("the start page, signed out",
                 lambda: [r for r in site.requests()[before:]
                          if r["path"] == "/" and not r["signedIn"]])
        site.wait_report("the start page", lambda r: r["path"] == "/")
        requests = site.requests()[before:]
        home = next(i for i, r in enumerate(requests) if r["path"] == "/")
        self.assertFalse([r for r in requests[home:] if r["signedIn"]])
        wait_for("the confirmation gone", lambda: not visible_windows("Sign Out and Clear Data"))
        quit_client(client)


def click_button(window, button):
    """A press of a mouse button over the page, as the pointer gives it (XTEST)."""
    subprocess.run(["xdotool", "mousemove", "--window", str(window), "--sync", "700", "450"],
                   check=True)
    subprocess.run(["xdotool", "click", str(button)], check=True)


class SteersWithKeysAndButtons(ClientCase):
    def test_back_forward_reload_and_zoom_from_the_keyboard_and_the_mouse(self):
        site = self.site
        client = self.start_client()
        window = wait_for("the visible window", visible_windows)[0]
        site.wait_report("the start page", lambda r: r["path"] == "/")
        site.click("#link-macro")
        shown = site.wait_report("the macro page", lambda r: r["path"] == "/macro")

        # Each step starts where the one before left the window, so the first that fails
        # ends the test: a later one could pass by standing still.
        steps = [
            ("Alt+Left", lambda: press(window, "alt+Left"), "/"),
            ("Alt+Right", lambda: press(window, "alt+Right"), "/macro"),
            ("side button 8", lambda: click_button(window, 8), "/"),
            ("side button 9", lambda: click_button(window, 9), "/macro"),
        ]
        for what, act, path in steps:
            act()
            shown = site.wait_report(f"{path} after {what}",
                                     lambda r, path=path: r["path"] == path)

        press(window, "F5")
        site.wait_report("the page loaded again", lambda r: (
            r["path"] == shown["path"] and r["documentId"] != shown["documentId"]))

        plain = site.wait_report("the page laid out", lambda r: r["innerWidth"] > 0)
        press(window, "ctrl+KP_Add")
        zoomed = site.wait_report("the page zoomed in",
                                  lambda r: 0 < r["innerWidth"] < plain["innerWidth"])
        self.assertAlmostEqual(plain["innerWidth"] / zoomed["innerWidth"], 1.1, delta=0.02)
        quit_client(client)

if __name__ == "__main__":
    run_tests()
