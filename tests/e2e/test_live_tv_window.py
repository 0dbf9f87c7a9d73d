"""The small Live TV window: opened from the main window's View menu shortcut, it plays the
demo's stream with its sound while the main window is hidden, stays above other windows,
keeps its own size and place across a restart, comes forward from the tray's Live TV entry
and closes for real. X11 only: the shortcut is a key that xdotool sends.

    test_live_tv_window.py KESTRAVANE DEMO_SERVER [LiveTvWindow]
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from Xlib import display as xdisplay  # noqa: E402
from client_case import ClientCase  # noqa: E402
from harness import APP_ID, request_close, run_tests, visible_windows, wait_for  # noqa: E402
from test_everyday import geometry, press, quit_client  # noqa: E402
from test_media import media, wait_playing  # noqa: E402

# As xdotool's search takes it: a regular expression.
TV_TITLE = r"KV mode \(Live TV\) · KestraVane"


def open_small_window(main):
    press(main, "ctrl+shift+t")
    tv, = wait_for("the Live TV window", lambda: visible_windows(TV_TITLE))
    return tv


def wm_state(window):
    """The _NET_WM_STATE atoms the client set on window, by name."""
    connection = xdisplay.Display()
    try:
        native = connection.create_resource_object("window", window)
        prop = native.get_full_property(connection.intern_atom("_NET_WM_STATE"), 0)
        return {connection.get_atom_name(atom) for atom in (prop.value if prop else [])}
    finally:
        connection.close()


def stacking(windows):
    """windows ordered from bottom to top as the X server stacks them (no window manager
    here: the client's windows are the root's children)."""
    connection = xdisplay.Display()
    try:
        order = [child.id for child in connection.screen().root.query_tree().children]
    finally:
        connection.close()
    return sorted(windows, key=order.index)


def focused():
    result = subprocess.run(["xdotool", "getwindowfocus"], capture_output=True, text=True)
    return int(result.stdout)


def tv_page_loads(site):
    return [r for r in site.page_requests() if r["query"] == "tv=1"]


class LiveTvWindow(ClientCase):
    def test_plays_with_sound_while_the_main_window_is_hidden_and_comes_forward_from_the_tray(self):
        client = self.start_client()
        self.site.wait_report("the start page", lambda r: r.get("path") == "/")
        main, = wait_for("the main window", visible_windows)
        since = time.time()
        tv = open_small_window(main)
        # The picture's 480x270 with no window manager to add a frame; above other windows.
        self.assertEqual(geometry(tv)[2:], (480, 270))
        self.assertIn("_NET_WM_STATE_ABOVE", wm_state(tv))

        request_close(main)  # the main window hides; the small window plays on, with sound
        wait_for("the main window hidden", lambda: not visible_windows())
        first = wait_playing(self.site, "Live TV in the small window, its audio decoded", since,
                             lambda s: not s["muted"] and s["audioLevel"] > 0.01)
        self.assertFalse(first["paused"])
        wait_for("the stream going on", lambda: media(self.site)["currentTime"]
                 > first["currentTime"] + 1, 30, interval=0.25)
        self.assertEqual(visible_windows(TV_TITLE), [tv])

        # The tray's Live TV entry, with the main window back on top, brings the small window
        # forward; the main window neither loads the page nor shows.
        client.menu.click("Open KestraVane")
        wait_for("the main window on top", lambda: visible_windows() == [main]
                 and stacking([main, tv])[-1] == main)
        loads = len(tv_page_loads(self.site))
        client.menu.click("KV mode (Live TV)")
        wait_for("the small window on top", lambda: stacking([main, tv])[-1] == tv)
        wait_for("the small window focused", lambda: focused() == tv)
        self.assertEqual(len(tv_page_loads(self.site)), loads)

        # Closed, it is gone for real: the tray's entry loads Live TV in the main window again.
        request_close(tv)
        wait_for("the small window gone", lambda: not visible_windows(TV_TITLE))
        client.menu.click("KV mode (Live TV)")
        self.site.wait_report("Live TV in the main window",
                              lambda r: r.get("path") == "/?tv=1")
        self.assertEqual(visible_windows(), [main])
        self.assertTrue(client.running())
        quit_client(client)

    def test_keeps_its_own_size_and_place_across_a_restart(self):
        client = self.start_client()
        main, = wait_for("the main window", visible_windows)
        tv = open_small_window(main)
        subprocess.run(["xdotool", "windowsize", "--sync", str(tv), "560", "315"], check=True)
        subprocess.run(["xdotool", "windowmove", "--sync", str(tv), "900", "40"], check=True)
        wait_for("the small window moved", lambda: geometry(tv) == (900, 40, 560, 315))
        quit_client(client)

        state = os.path.join(self.sandbox.env["XDG_STATE_HOME"], APP_ID)
        with open(os.path.join(state, "live-tv-window.ini")) as f:
            self.assertIn("width=560\n", f.read())
        # Its own state: the main window's and other site windows' are not this one's.
        self.assertFalse(os.path.exists(os.path.join(state, "site-window.ini")))
        with open(os.path.join(state, "window.ini")) as f:
            self.assertNotIn("width=560\n", f.read())

        client = self.start_client()
        main, = wait_for("the main window", visible_windows)
        tv = open_small_window(main)
        wait_for("the small window where it was", lambda: geometry(tv) == (900, 40, 560, 315))
        quit_client(client)


if __name__ == "__main__":
    run_tests()
