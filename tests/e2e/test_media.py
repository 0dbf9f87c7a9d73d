"""Live TV in the client, inside WebKit's web sandbox: the demo's stream (H.264/AAC in
fragmented MP4, fed through Media Source Extensions) plays, picture and sound, and the engine
takes the codecs live sites stream in. Without the GStreamer plug-ins these cases fail
(README's "Tests" says how to see that).

    test_media.py KESTRAVANE DEMO_SERVER [LiveTv | DecodersOnDemand | FullScreenVideo |
                                          MediaControls]
"""

import json
import os
import subprocess
import sys
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from client_case import ClientCase  # noqa: E402
from harness import press_key, processes, run_tests, visible_windows, wait_for  # noqa: E402

# What scripts/make-tv-clip made: demo/tv/clip.json.
CLIP_WIDTH, CLIP_HEIGHT = 320, 180
# The stream must run past its first seconds, whatever a loaded machine makes of start-up.
PLAY_TIMEOUT = 60


def media(site):
    """The Live TV player's latest report ({} before the first)."""
    with urllib.request.urlopen(site.base + "/__media", timeout=5) as response:
        return json.load(response)


def wait_playing(site, what, since, check=lambda state: True):
    """The first report of a player loaded after since (time.time()) that has played past
    2 s and for which check(report) holds."""
    seen = []

    def probe():
        state = media(site)
        if state.get("loadedAt", 0) / 1000 < since:
            return None
        if state.get("error"):
            raise AssertionError(f"the player failed: {state['error']}; {state}")
        seen[:] = [state]
        return state if state["currentTime"] > 2 and check(state) else None
    try:
        state = wait_for(what, probe, PLAY_TIMEOUT, interval=0.25)
        if state.get("nudges"):
            print(f"note: the player nudged a stalled playhead {state['nudges']} times")
        return state
    except AssertionError as failure:
        raise AssertionError(f"{failure}; the player's last report: {seen}") from None


class LiveTv(ClientCase):
    """One client on the demo site, with the web sandbox on as it is by default."""

    shared_client = True

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.site.wait_report("the start page", lambda r: r.get("path") == "/")

    def assert_plays_the_clip(self, state):
        self.assertEqual((state["videoWidth"], state["videoHeight"]), (CLIP_WIDTH, CLIP_HEIGHT))
        self.assertFalse(state["paused"])
        self.assertIsNone(state["error"])
        self.assertEqual(state["audioTracks"], 1)
        self.assertNotIn("web sandbox off", self.client.stderr())

    def test_the_tray_entry_plays_the_stream_with_its_sound(self):
        since = time.time()
        self.client.menu.click("KV mode (Live TV)")
        # The level meter reads the decoded sound (Web Audio), so a level means audio decoded.
        state = wait_playing(self.site, "Live TV with sound, its audio decoded", since,
                                  lambda s: not s["muted"] and s["audioLevel"] > 0.01)
        self.assert_plays_the_clip(state)
        self.assertFalse(state["unmuteShown"])

    def test_a_link_in_the_page_plays_muted_with_an_unmute_button(self):
        # Only what the user picked from the tray may start with sound; the page's own
        # navigation gets what a browser gives: muted playback.
        since = time.time()
        self.site.click('header nav a[href="/?tv=1"]')
        state = wait_playing(self.site, "Live TV from a link, muted", since,
                             lambda s: s["muted"])
        self.assert_plays_the_clip(state)
        self.assertTrue(state["unmuteShown"])

    def test_the_engine_takes_the_codecs_live_sites_stream(self):
        since = time.time()
        self.site.click('header nav a[href="/?tv=1"]')
        state = wait_playing(self.site, "Live TV from a link", since)
        self.assertEqual(state["supported"], {"h264aac": True, "vp9opus": True, "av1": True})


def plugins_mapped(group):
    """The GStreamer plug-ins mapped by any process of the process group, by file name."""
    found = set()
    for process in processes():
        if process.group != group:
            continue
        try:
            with open(f"/proc/{process.pid}/maps") as f:
                found.update(os.path.basename(line.split()[-1]) for line in f
                             if "/gstreamer-1.0/" in line)
        except OSError:  # ended meanwhile
            continue
    return found


class DecodersOnDemand(ClientCase):
    def test_decoders_load_only_when_a_page_plays(self):
        client = self.start_client()
        self.site.wait_report("the start page", lambda r: r.get("path") == "/")
        self.assertEqual(plugins_mapped(client.pid), set())
        self.assertNotIn("web sandbox off", client.stderr())

        since = time.time()
        self.site.click('header nav a[href="/?tv=1"]')
        wait_playing(self.site, "Live TV playing", since)
        self.assertIn("libgstlibav.so", plugins_mapped(client.pid))


def share_of_lit_pixels(box):
    """Of the screen's pixels in box (x, y, width, height), the share that is not near black."""
    from Xlib import X, display as xdisplay
    connection = xdisplay.Display()
    try:
        image = connection.screen().root.get_image(*box, X.ZPixmap, 0xFFFFFFFF)
    finally:
        connection.close()
    data = image.data  # 32-bit pixels, blue green red pad
    pixels = len(data) // 4
    lit = sum(1 for i in range(0, len(data), 4) if max(data[i], data[i + 1], data[i + 2]) > 48)
    return lit / pixels


class FullScreenVideo(ClientCase):
    """The Live TV video in full screen, drawn by the renderer the client picks for this
    machine (the tests' usual WEBKIT_DISABLE_COMPOSITING_MODE is taken away, so the client's
    own choice stands). Without a GPU the page is drawn as one layer, which shows a video in
    full screen black, so the client composites only while the page is in full screen.
    X11: the page's full-screen button needs a real key press."""

    client_env = {"KESTRAVANE_DEBUG": "1"}
    client_env_dropped = ("WEBKIT_DISABLE_COMPOSITING_MODE",)

    def test_the_full_screen_video_shows_its_picture_and_escape_leaves(self):
        client = self.start_client()
        window, = wait_for("the window", visible_windows)
        since = time.time()
        self.site.click('header nav a[href="/?tv=1"]')
        wait_playing(self.site, "Live TV from a link", since)

        # The page's own button, pressed as the user does: full screen wants a user's action.
        self.site.click("focus #tv-fullscreen")
        wait_for("the button focused", lambda: self.site.clicked("focus #tv-fullscreen"))
        press_key(window, "Return")
        state = wait_for("the video in full screen", lambda: media(self.site).get("fullScreen")
                         and media(self.site))
        self.assertIn("full screen", state["stateShown"])

        # The middle of the screen, where the picture is and the player's controls are not;
        # the demo's clip is a colour test pattern, so a picture lights most of it.
        from Xlib import display as xdisplay
        connection = xdisplay.Display()
        geometry = connection.screen()
        width, height = geometry.width_in_pixels, geometry.height_in_pixels
        connection.close()
        box = (width // 4, height // 4, width // 2, height // 3)
        lit = wait_for("the picture on the full screen",
                       lambda: (share := share_of_lit_pixels(box)) > 0.5 and share,
                       PLAY_TIMEOUT, interval=0.5)
        self.assertGreater(lit, 0.5)

        press_key(window, "Escape")
        wait_for("full screen left", lambda: media(self.site).get("fullScreen") is False)
        # Back in the page, drawn again (the inline picture fills most of the box), and the
        # layers' memory handed back where the client drew one layer before.
        wait_for("the page drawn again", lambda: share_of_lit_pixels(box) > 0.25,
                 PLAY_TIMEOUT, interval=0.5)
        switches = [line.split("kv-web-full-screen-layers-DEBUG: ", 1)[1].split(" ", 1)[1]
                    for line in client.stderr().splitlines() if "full-screen-layers" in line]
        if switches:  # painted on the processor: one layer, composited in full screen only
            self.assertEqual(switches, ["compositing off, pages in full screen: 0",
                                        "compositing on, pages in full screen: 1",
                                        "compositing off, pages in full screen: 0"])


MPRIS_PREFIX = "org.mpris.MediaPlayer2.eu.kestravane.Desktop"
MPRIS_PATH = "/org/mpris/MediaPlayer2"
PLAYER = "org.mpris.MediaPlayer2.Player"


def start_sound_server(sandbox, add_cleanup):
    """A PulseAudio server with a null sink in the sandbox's runtime folder: a video plays
    with its own sound only where there is an output to play it to."""
    server = subprocess.Popen(
        ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
         "--load=module-native-protocol-unix", "--load=module-null-sink"],
        env=sandbox.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    add_cleanup(server.wait)
    add_cleanup(server.kill)
    socket = os.path.join(sandbox.runtime_dir, "pulse", "native")
    wait_for("the sound server", lambda: os.path.exists(socket))


class MediaControls(ClientCase):
    """The desktop's media controls (MPRIS on the session bus, as the sound menu and media
    keys use it) show the Live TV stream and pause and play it. The engine offers a playing
    video with its own sound; the demo's sound meter would route the sound through Web Audio,
    so the site runs without it, as a real site's player does."""

    site_options = ("--no-level-meter",)

    def setUp(self):
        super().setUp()
        from gi.repository import Gio
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION)
        start_sound_server(self.sandbox, self.addCleanup)

    def call(self, name, path, interface, method, args=None):
        reply = self.bus.call_sync(name, path, interface, method, args, None, 0, 5000, None)
        return reply.unpack() if reply else ()

    def player(self, name):
        from gi.repository import GLib
        return self.call(name, MPRIS_PATH, "org.freedesktop.DBus.Properties", "GetAll",
                         GLib.Variant("(s)", (PLAYER,)))[0]

    def players(self):
        names = self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "ListNames")[0]
        return [name for name in names if name.startswith(MPRIS_PREFIX + ".")]

    def wait_status(self, name, status):
        return wait_for(f"MPRIS PlaybackStatus {status}",
                        lambda: (p := self.player(name))["PlaybackStatus"] == status and p,
                        PLAY_TIMEOUT, interval=0.25)

    def test_the_stream_shows_with_its_title_and_pauses_and_plays_from_the_desktop(self):
        client = self.start_client()
        self.site.wait_report("the start page", lambda r: r.get("path") == "/")
        since = time.time()
        client.menu.click("KV mode (Live TV)")
        wait_playing(self.site, "Live TV with sound", since, lambda s: not s["muted"])

        name, = wait_for("the player on the session bus", self.players, PLAY_TIMEOUT)
        state = self.wait_status(name, "Playing")
        self.assertEqual(state["Metadata"]["xesam:title"], "KV mode (Live TV)")
        self.assertTrue(state["CanPause"] and state["CanPlay"])

        self.call(name, MPRIS_PATH, PLAYER, "Pause")
        wait_for("the page's video paused", lambda: media(self.site)["paused"], PLAY_TIMEOUT)
        self.wait_status(name, "Paused")
        paused_at = media(self.site)["currentTime"]

        self.call(name, MPRIS_PATH, PLAYER, "Play")
        wait_for("the page's video playing on",
                 lambda: not (m := media(self.site))["paused"] and m["currentTime"] > paused_at + 1,
                 PLAY_TIMEOUT, interval=0.25)
        self.wait_status(name, "Playing")


if __name__ == "__main__":
    run_tests()
