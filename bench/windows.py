"""What the client's other windows cost in memory: the PSS of the client's process tree
before and after each opens, with a fresh client in a sandbox of its own per round.

- second window: on the demo's windows page, its "Open the site" button, pressed as the user
  does (xdotool), opens a second window of the site; measured once its page is decorated.
- Live TV window: on the start page, View > "Live TV in a Small Window" (Ctrl+Shift+T) opens
  the small window; measured once its stream has played past 2 s. For the stream's own share,
  the main window playing Live TV is measured against the same start page too.

Runs inside scripts/desktop-session (an X display and a session bus); bench/run calls it:

    scripts/desktop-session /usr/bin/python3 bench/windows.py KESTRAVANE [--rounds N]
                            [--only second|tv]

The medians are printed, with the growth split by process. The demo runs without its sound
meter, as a real site's player does: the meter sends the sound through Web Audio, where this
engine's web process grows by about 0.4 MiB a second while the stream plays (a bare WebKitGTK
window too), so a reading would say more of the meter than of the window.
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, os.path.join(ROOT, "bench"))

from harness import (Client, DemoSite, Paths, Sandbox, press_key,  # noqa: E402
                     visible_windows, wait_for)
from measure import descendants, pss_mib  # noqa: E402
from test_media import wait_playing  # noqa: E402

SETTLE_SECONDS = 5
SECOND_TITLE = "Windows · KestraVane"
TV_TITLE = r"KV mode \(Live TV\) · KestraVane"


def by_process(root):
    """PSS in MiB by process name."""
    found = {}
    for pid in descendants(root):
        try:
            with open(f"/proc/{pid}/comm") as f:
                name = f.read().strip()
        except OSError:
            continue
        found[name] = found.get(name, 0.0) + pss_mib(pid)
    return found


def settled(client):
    time.sleep(SETTLE_SECONDS)
    return by_process(client.pid)


def decorated(site, path_start, query=""):
    site.wait_report(f"{path_start}{query}, decorated",
                     lambda r: r["path"].startswith(path_start) and query in r["path"]
                     and r.get("dataClient") == "desktop", timeout=60)


def second_window(site, client):
    main = wait_for("the main window", visible_windows, timeout=60)[0]
    decorated(site, "/__windows")
    before = settled(client)
    seen = len(site.requests())
    site.click("focus #open-site")
    wait_for("the button focused", lambda: [r for r in site.requests()[seen:]
                                            if r["path"] == "/__clicked"])
    press_key(main, "Return")
    wait_for("the second window", lambda: visible_windows(SECOND_TITLE), timeout=60)
    decorated(site, "/__windows", "opened=1")
    return before, settled(client)


def live_tv_window(site, client):
    main = wait_for("the main window", visible_windows, timeout=60)[0]
    site.wait_report("the start page", lambda r: r.get("path") == "/", timeout=60)
    before = settled(client)
    since = time.time()
    subprocess.run(["xdotool", "windowfocus", "--sync", str(main)], check=True)
    subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+shift+t"], check=True)
    wait_for("the Live TV window", lambda: visible_windows(TV_TITLE), timeout=60)
    wait_playing(site, "Live TV in the small window", since)
    return before, settled(client)


def live_tv_in_main_window(site, client):
    wait_for("the main window", visible_windows, timeout=60)
    site.wait_report("the start page", lambda r: r.get("path") == "/", timeout=60)
    before = settled(client)
    since = time.time()
    site.click('header nav a[href="/?tv=1"]')
    wait_playing(site, "Live TV in the main window", since)
    return before, settled(client)


CASES = {
    "second": [("a second window of the site", "/__windows?end=", second_window)],
    "tv": [("the Live TV window", "/", live_tv_window),
           ("Live TV in the main window instead", "/", live_tv_in_main_window)],
}


def one_round(site, path, opens):
    sandbox = Sandbox()
    client = Client(sandbox, "-url", site.base + path)
    try:
        return opens(site, client)
    finally:
        client.kill()
        sandbox.remove()


def report(what, rounds):
    total = [(sum(before.values()), sum(after.values())) for before, after in rounds]
    for before, after in total:
        print(f"  round: {before:.1f} MiB -> {after:.1f} MiB (+{after - before:.1f})")
    names = sorted({name for _, after in rounds for name in after})
    split = ", ".join(
        f"{name} {statistics.median(a.get(name, 0.0) - b.get(name, 0.0) for b, a in rounds):+.1f}"
        for name in names)
    print(f"{what}: {statistics.median(b for b, _ in total):.1f} MiB before, "
          f"{statistics.median(a for _, a in total):.1f} after, "
          f"+{statistics.median(a - b for b, a in total):.1f} MiB PSS (median; {split})",
          flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("binary")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--only", choices=sorted(CASES))
    options = parser.parse_args()
    Paths.binary = os.path.abspath(options.binary)
    Paths.demo_server = os.path.join(ROOT, "demo", "server.py")
    site = DemoSite("--no-level-meter")
    try:
        for kind, cases in CASES.items():
            if options.only and kind != options.only:
                continue
            for what, path, opens in cases:
                report(what, [one_round(site, path, opens) for _ in range(options.rounds)])
    finally:
        site.stop()


if __name__ == "__main__":
    main()
