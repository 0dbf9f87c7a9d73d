"""Draws docs/live-tv-window.png: the small Live TV window in the corner of a 1280x800 X11
desktop, playing with the main window hidden, beside another program's window (xmessage).

    scripts/desktop-session --size 1280x800 /usr/bin/python3 scripts/screenshot-live-tv.py \
        KESTRAVANE DEMO_SERVER Shot OUT.png
"""

import os
import subprocess
import sys
import time

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(root, "tests", "e2e"))
sys.path.insert(0, os.path.join(root, "scripts"))

OUT = sys.argv.pop()

from client_case import ClientCase  # noqa: E402
from harness import request_close, run_tests, visible_windows, wait_for  # noqa: E402
from screenshot import save_screen  # noqa: E402
from test_everyday import press  # noqa: E402
from test_live_tv_window import TV_TITLE  # noqa: E402
from test_media import wait_playing  # noqa: E402


class Shot(ClientCase):
    def test_shoot(self):
        other = subprocess.Popen(
            ["xmessage", "-geometry", "+60+80", "-buttons", "",
             "Q3 notes: DAX futures, Bund yields, EUR/USD at 1.09.\n"
             "Another program, working beside the Live TV window."])
        self.addCleanup(other.terminate)
        self.start_client()
        main, = wait_for("the main window", visible_windows)
        since = time.time()
        press(main, "ctrl+shift+t")
        tv, = wait_for("the Live TV window", lambda: visible_windows(TV_TITLE))
        subprocess.run(["xdotool", "windowmove", "--sync", str(tv), "780", "500"], check=True)
        request_close(main)
        wait_for("the main window hidden", lambda: not visible_windows())
        wait_playing(self.site, "Live TV playing", since)
        time.sleep(1)
        save_screen(OUT)


if __name__ == "__main__":
    run_tests()
