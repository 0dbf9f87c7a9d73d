"""Live TV in the client, inside WebKit's web sandbox: the demo's stream (H.264/AAC in
fragmented MP4, fed through Media Source Extensions) plays, picture and sound, and the engine
takes the codecs live sites stream in. Without the GStreamer plug-ins (README, "Live TV and
media") these cases fail.

    test_media.py KESTRAVANE DEMO_SERVER
"""

import json
import os
import sys
import time
import unittest
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from bus_standins import DesktopServices, TrayMenu  # noqa: E402
from harness import Client, DemoSite, Paths, Sandbox, wait_for  # noqa: E402

# What scripts/make-tv-clip made: demo/tv/clip.json.
CLIP_WIDTH, CLIP_HEIGHT = 320, 180
# The stream must run past its first seconds, whatever a loaded machine makes of start-up.
PLAY_TIMEOUT = 60

services = None


def setUpModule():
    global services
    services = DesktopServices().start()


def tearDownModule():
    services.stop()


class LiveTv(unittest.TestCase):
    """One client on the demo site, with the web sandbox on as it is by default."""

    @classmethod
    def setUpClass(cls):
        cls.site = DemoSite()
        cls.addClassCleanup(cls.site.stop)
        cls.sandbox = Sandbox()
        cls.addClassCleanup(cls.sandbox.remove)
        cls.client = Client(cls.sandbox, "-url", cls.site.base)
        cls.addClassCleanup(cls.client.kill)
        item = wait_for("the client's tray item", lambda: services.tray_item(cls.client.pid))
        cls.menu = TrayMenu(item)
        cls.site.wait_report("the start page", lambda r: r.get("path") == "/")

    def media(self):
        with urllib.request.urlopen(self.site.base + "/__media", timeout=5) as response:
            return json.load(response)

    def wait_playing(self, what, since, check):
        """The first report of a player loaded after since (time.time()) that has played
        past 2 s and for which check(report) holds."""
        seen = []

        def probe():
            state = self.media()
            if state.get("loadedAt", 0) / 1000 < since:
                return None
            if state.get("error"):
                raise AssertionError(f"the player failed: {state['error']}; {state}")
            seen[:] = [state]
            return state if state["currentTime"] > 2 and check(state) else None
        try:
            return wait_for(what, probe, PLAY_TIMEOUT, interval=0.25)
        except AssertionError as failure:
            raise AssertionError(f"{failure}; the player's last report: {seen}") from None

    def assert_plays_the_clip(self, state):
        self.assertEqual((state["videoWidth"], state["videoHeight"]), (CLIP_WIDTH, CLIP_HEIGHT))
        self.assertFalse(state["paused"])
        self.assertIsNone(state["error"])
        self.assertEqual(state["audioTracks"], 1)
        self.assertNotIn("web sandbox off", self.client.stderr())

    def test_the_tray_entry_plays_the_stream_with_its_sound(self):
        since = time.time()
        self.menu.click("KV mode (Live TV)")
        # The level meter reads the decoded sound (Web Audio), so a level means audio decoded.
        state = self.wait_playing("Live TV with sound, its audio decoded", since,
                                  lambda s: not s["muted"] and s["audioLevel"] > 0.01)
        self.assert_plays_the_clip(state)
        self.assertFalse(state["unmuteShown"])

    def test_a_link_in_the_page_plays_muted_with_an_unmute_button(self):
        # Only what the user picked from the tray may start with sound; the page's own
        # navigation gets what a browser gives: muted playback.
        since = time.time()
        self.site.click('header nav a[href="/?tv=1"]')
        state = self.wait_playing("Live TV from a link, muted", since, lambda s: s["muted"])
        self.assert_plays_the_clip(state)
        self.assertTrue(state["unmuteShown"])

    def test_the_engine_takes_the_codecs_live_sites_stream(self):
        since = time.time()
        self.site.click('header nav a[href="/?tv=1"]')
        state = self.wait_playing("Live TV from a link", since, lambda s: True)
        self.assertEqual(state["supported"], {"h264aac": True, "vp9opus": True, "av1": True})


def plugins_mapped(group):
    """The GStreamer plug-ins mapped by any process of the process group, by file name."""
    found = set()
    for entry in filter(str.isdigit, os.listdir("/proc")):
        try:
            if os.getpgid(int(entry)) != group:
                continue
            with open(f"/proc/{entry}/maps") as f:
                for line in f:
                    path = line.split()[-1]
                    if "/gstreamer-1.0/" in path:
                        found.add(os.path.basename(path))
        except (OSError, IndexError):
            continue
    return found


class PlainStart(unittest.TestCase):
    def test_decoders_load_only_when_a_page_plays(self):
        site = DemoSite()
        self.addCleanup(site.stop)
        sandbox = Sandbox()
        self.addCleanup(sandbox.remove)
        client = Client(sandbox, "-url", site.base)
        self.addCleanup(client.kill)
        site.wait_report("the start page", lambda r: r.get("path") == "/")
        self.assertEqual(plugins_mapped(client.pid), set())
        self.assertNotIn("web sandbox off", client.stderr())

        site.click('header nav a[href="/?tv=1"]')
        wait_for("Live TV playing", lambda: json.load(urllib.request.urlopen(
            site.base + "/__media", timeout=5)).get("currentTime", 0) > 1, PLAY_TIMEOUT, 0.25)
        self.assertIn("libgstlibav.so", plugins_mapped(client.pid))


if __name__ == "__main__":
    Paths.binary, Paths.demo_server = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0], *sys.argv[3:]], verbosity=2)
