#!/usr/bin/python3
"""The real kestravane binary on the screens people have: a small one, a 2x one, and a
launch from a desktop that hands over an activation token. Each class needs its own session
(scripts/desktop-session --size / --scale), on X11 or Wayland alike.

    test_screens.py KESTRAVANE DEMO_SERVER CLASS
"""

import glob
import os
import subprocess

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("GdkPixbuf", "2.0")
from client_case import ClientCase  # noqa: E402
from gi.repository import GdkPixbuf, Gio, GLib, Gtk  # noqa: E402
from harness import ON_WAYLAND, run_tests, visible_windows, wait_for  # noqa: E402

MIN_WIDTH, MIN_HEIGHT = 420, 560


def screen_and_frames():
    """The screen (left, top, right, bottom) and the visible client windows' outer edges, in
    the desktop's logical pixels; on Wayland the whole surface, shadow included, since that
    is what the compositor places."""
    if ON_WAYLAND:
        from wayland_screen import output
        left, top, right, bottom, _scale = output()
        frames = [(w.left, w.top, w.right, w.bottom) for w in visible_windows()]
        return (left, top, right, bottom), frames
    from Xlib import display as xdisplay
    connection = xdisplay.Display()
    try:
        root = connection.screen().root.get_geometry()
        screen = (0, 0, root.width, root.height)
    finally:
        connection.close()
    frames = []
    for window in visible_windows():
        shell = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(window)],
                               capture_output=True, text=True, check=True).stdout
        g = dict(line.split("=", 1) for line in shell.split())
        x, y, w, h = int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])
        frames.append((x, y, x + w, y + h))
    return screen, frames


class SmallScreen(ClientCase):
    """Run on a 1400x900 screen, smaller than the 1440x900 the window asks for."""

    shared_client = True

    def test_the_first_window_fits_the_screen(self):
        wait_for("the visible window", visible_windows)
        screen, frames = screen_and_frames()
        self.assertEqual(len(frames), 1, frames)
        left, top, right, bottom = frames[0]
        self.assertEqual(screen[2:], (1400, 900), "the session is not the small screen")
        self.assertGreaterEqual(left, screen[0], frames)
        self.assertGreaterEqual(top, screen[1], frames)
        self.assertLessEqual(right, screen[2], frames)
        self.assertLessEqual(bottom, screen[3], frames)
        # Shrunk to fit, not to the minimum: most of the screen is the window's.
        self.assertGreater(right - left, 1200, frames)
        self.assertGreater(bottom - top, 750, frames)


class HighDensity(ClientCase):
    """Run at scale 2: an output scale of 2 on Weston, GDK_SCALE=2 on X11."""

    shared_client = True

    def test_the_page_has_a_device_pixel_ratio_of_2(self):
        report = self.site.wait_report("a page report", lambda r: r["path"] == "/")
        self.assertEqual(report["devicePixelRatio"], 2)

    def test_the_tray_icon_is_there_at_the_sizes_panels_ask_for(self):
        # What a panel does with the item: look its icon name up in its theme path, at the
        # size it draws and its scale, as GTK-based panels do.
        bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        item = self.client.item

        def item_property(name):
            reply = bus.call_sync(
                item.bus_name, item.path, "org.freedesktop.DBus.Properties", "Get",
                GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", name)), None,
                Gio.DBusCallFlags.NONE, 5000, None)
            return reply.unpack()[0]

        wait_for("a tray icon name", lambda: item_property("IconName"))
        theme = Gtk.IconTheme.new()
        theme.append_search_path(item_property("IconThemePath"))
        name = item_property("IconName")
        for size, scale in [(16, 1), (22, 1), (22, 2), (24, 2), (32, 2), (48, 2), (64, 2)]:
            with self.subTest(size=size, scale=scale):
                found = theme.lookup_icon_for_scale(name, size, scale, 0)
                self.assertIsNotNone(found, f"no icon {name!r}")
                _format, width, height = GdkPixbuf.Pixbuf.get_file_info(found.get_filename())
                # Drawn at least as large as the panel shows it: scaled down, never up.
                self.assertGreaterEqual(min(width, height), size * scale, found.get_filename())

    def test_the_notification_icon_is_sharp_at_2x(self):
        note = wait_for("the update notification",
                        lambda: self.services.notifications(self.client.pid))[0]
        self.assertTrue(os.path.isabs(note.icon), note)
        _format, width, height = GdkPixbuf.Pixbuf.get_file_info(note.icon)
        # Notification servers draw icons at up to 48 px (64 on some), twice that here.
        self.assertGreaterEqual(min(width, height), 2 * 64)


class LaunchEnvironment(ClientCase):
    """Started the way a desktop launcher starts it on Wayland, with an activation token and
    no GDK_BACKEND (GTK picks the display server: Wayland in the Wayland session, where the
    window would not show if the client forced X11), on a machine without a GPU."""

    shared_client = True
    client_env = {"XDG_ACTIVATION_TOKEN": "kv-launch-token", "DESKTOP_STARTUP_ID": ""}
    client_env_dropped = ("GDK_BACKEND",)

    def test_the_window_shows_and_the_token_never_reaches_the_browser(self):
        wait_for("the visible window", visible_windows)
        self.site.wait_report("the start page, decorated",
                              lambda r: r["path"] == "/" and r.get("dataClient") == "desktop")
        # The tray's update entry opens the browser whatever the display server lets the tests
        # type (a page's link opens it only on the user's own click or key).
        wait_for("the update entry", lambda: "Update to v0.37.0" in self.client.menu.labels(),
                 timeout=30)
        self.client.menu.click("Update to v0.37.0")
        wait_for("the browser opened", self.sandbox.opened)
        self.assertEqual(self.sandbox.opener_tokens(),
                         ["XDG_ACTIVATION_TOKEN=\tDESKTOP_STARTUP_ID="])
        # The window still answers the tray after the launch token was used.
        self.client.menu.click("Macro")
        self.site.wait_report("the macro page", lambda r: r["path"] == "/macro")
        self.assertTrue(visible_windows())

    def test_without_a_gpu_render_node_the_web_process_draws_to_shared_memory(self):
        if glob.glob("/dev/dri/renderD*"):
            self.skipTest("this machine has a GPU render node")
        wait_for("the visible window", visible_windows)

        def web_processes():
            found = []
            for entry in glob.glob("/proc/[0-9]*/cmdline"):
                try:
                    with open(entry, "rb") as f:
                        argv = f.read().split(b"\0")
                    if not argv[0].endswith(b"WebKitWebProcess"):
                        continue
                    with open(entry.replace("cmdline", "environ"), "rb") as f:
                        environ = f.read().split(b"\0")
                    if f"KV_TEST_OPENED={self.sandbox.opened_log}".encode() in environ:
                        found.append(environ)
                except OSError:
                    continue
            return found

        for environ in wait_for("the client's web process", web_processes):
            self.assertIn(b"WEBKIT_DMABUF_RENDERER_FORCE_SHM=1", environ)


if __name__ == "__main__":
    run_tests()
