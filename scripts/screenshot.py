#!/usr/bin/python3
"""Inside a desktop session (scripts/desktop-session): starts the demo site and the client
on it, waits until the page shows the client's version and the update button, and saves the
whole screen as a PNG. scripts/screenshots calls it once per kind of desktop.

    screenshot.py KESTRAVANE DEMO_SERVER OUTPUT.png [--dark] [--language LANG] [--menu]
                  [--two-windows]

--dark: the desktop asks for dark style (a stand-in settings portal); --language: the
desktop's language (LANGUAGE); --menu: the window's Edit menu open (X11 only);
--two-windows: a second window of the site beside the main one, opened by the context menu's
"Open Link in New Window" on the briefing's link to the windows page (X11 only).
"""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

from bus_standins import DesktopServices  # noqa: E402
from harness import ON_WAYLAND, Client, DemoSite, Paths, Sandbox, visible_windows, wait_for  # noqa: E402


def save_screen(out):
    if ON_WAYLAND:
        # weston-screenshooter writes wayland-screenshot-<time>.png into its working folder.
        folder = tempfile.mkdtemp()
        try:
            subprocess.run(["weston-screenshooter"], cwd=folder, check=True, timeout=30)
            shot, = glob.glob(os.path.join(folder, "*.png"))
            shutil.move(shot, out)
        finally:
            shutil.rmtree(folder, ignore_errors=True)
        return
    import gi
    gi.require_version("Gdk", "3.0")
    from gi.repository import Gdk
    root = Gdk.get_default_root_window()
    Gdk.pixbuf_get_from_window(root, 0, 0, root.get_width(), root.get_height()).savev(
        out, "png", [], [])


def open_second_window(site):
    window = visible_windows()[0]
    seen = len(site.requests())
    site.click("focus #link-demoid")
    wait_for("the link focused", lambda: [r for r in site.requests()[seen:]
                                          if r["path"] == "/__clicked"])
    subprocess.run(["xdotool", "windowfocus", "--sync", str(window)], check=True)
    subprocess.run(["xdotool", "key", "Menu"], check=True)
    time.sleep(1)  # the menu maps
    subprocess.run(["xdotool", "key", "Down", "Down", "Return"], check=True)
    second = wait_for("the second window", lambda: visible_windows("Windows · KestraVane"),
                      timeout=60)[0]
    subprocess.run(["xdotool", "windowsize", "--sync", str(second), "720", "520"], check=True)
    subprocess.run(["xdotool", "windowmove", "--sync", str(second), "520", "250"], check=True)
    site.wait_report("the second window's page, decorated",
                     lambda r: r["path"].startswith("/__windows")
                     and r.get("dataClient") == "desktop", timeout=60)


def main():
    Paths.binary, Paths.demo_server, out = sys.argv[1], sys.argv[2], os.path.abspath(sys.argv[3])
    options = sys.argv[4:]
    services = DesktopServices(color_scheme=1 if "--dark" in options else None).start()
    site = DemoSite()
    sandbox = Sandbox()
    if "--language" in options:
        sandbox.env["LANGUAGE"] = options[options.index("--language") + 1]
    client = Client(sandbox, "-url", site.base)
    try:
        wait_for("the window", visible_windows, timeout=60)
        site.wait_report("the page with the version and the update button",
                         lambda r: r.get("hasUpdateButton"), timeout=60)
        if "--menu" in options:
            window = visible_windows()[0]
            subprocess.run(["xdotool", "windowfocus", "--sync", str(window)], check=True)
            # F10 opens the first menu; two steps right, the Edit menu.
            subprocess.run(["xdotool", "key", "F10", "Right", "Right"], check=True)
        if "--two-windows" in options:
            open_second_window(site)
        time.sleep(1)  # the last frame on screen
        save_screen(out)
    finally:
        client.kill()
        site.stop()
        sandbox.remove()
        services.stop()


if __name__ == "__main__":
    main()
