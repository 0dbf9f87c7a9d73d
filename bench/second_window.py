"""What a second window of the site costs in memory: the PSS of the client's process tree on
the demo's windows page, then again once the page's "Open the site" button, pressed as the
user does (xdotool), has opened a second window of the site and its page has settled.

Runs inside scripts/desktop-session (an X display and a session bus):

    scripts/desktop-session /usr/bin/python3 bench/second_window.py build/src/client/kestravane [--rounds N]

Each round starts a fresh client in a sandbox of its own; the medians are printed.
"""
import argparse
import os
import statistics
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, os.path.join(ROOT, "bench"))

from harness import (Client, DemoSite, Paths, Sandbox, press_key,  # noqa: E402
                     visible_windows, wait_for)
from measure import descendants, pss_mib  # noqa: E402

SETTLE_SECONDS = 5
SECOND_TITLE = "Windows · KestraVane"


def tree_pss(root):
    return sum(pss_mib(pid) for pid in descendants(root))


def by_process(root):
    """PSS in MiB by process name, for where the growth goes."""
    found = {}
    for pid in descendants(root):
        try:
            with open(f"/proc/{pid}/comm") as f:
                name = f.read().strip()
        except OSError:
            continue
        found[name] = found.get(name, 0.0) + pss_mib(pid)
    return found


def web_process_count(root):
    count = 0
    for pid in descendants(root):
        try:
            with open(f"/proc/{pid}/comm") as f:
                count += f.read().strip().startswith("WebKitWebProces")
        except OSError:
            pass
    return count


def one_round(site):
    sandbox = Sandbox()
    client = Client(sandbox, "-url", site.base + "/__windows?end=")
    try:
        main = wait_for("the main window", visible_windows, timeout=60)[0]
        site.wait_report("the page, decorated", lambda r: r["path"].startswith("/__windows")
                         and r.get("dataClient") == "desktop", timeout=60)
        time.sleep(SETTLE_SECONDS)
        before = tree_pss(client.pid)
        split_before = by_process(client.pid)
        webs_before = web_process_count(client.pid)
        seen = len(site.requests())
        site.click("focus #open-site")
        wait_for("the button focused", lambda: [r for r in site.requests()[seen:]
                                                if r["path"] == "/__clicked"])
        press_key(main, "Return")
        wait_for("the second window", lambda: visible_windows(SECOND_TITLE), timeout=60)
        site.wait_report("its page, decorated", lambda r: "opened=1" in r["path"]
                         and r.get("dataClient") == "desktop", timeout=60)
        time.sleep(SETTLE_SECONDS)
        after = tree_pss(client.pid)
        split_after = by_process(client.pid)
        print("  by process: " + ", ".join(
            f"{name} +{split_after[name] - split_before.get(name, 0.0):.1f}"
            for name in sorted(split_after)), flush=True)
        return before, after, webs_before, web_process_count(client.pid)
    finally:
        client.kill()
        sandbox.remove()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("binary")
    parser.add_argument("--rounds", type=int, default=3)
    options = parser.parse_args()
    Paths.binary = os.path.abspath(options.binary)
    Paths.demo_server = os.path.join(ROOT, "demo", "server.py")
    site = DemoSite()
    try:
        rounds = [one_round(site) for _ in range(options.rounds)]
    finally:
        site.stop()
    for before, after, webs_before, webs_after in rounds:
        print(f"round: {before:.1f} MiB -> {after:.1f} MiB (+{after - before:.1f}), "
              f"web processes {webs_before} -> {webs_after}")
    before = statistics.median(r[0] for r in rounds)
    after = statistics.median(r[1] for r in rounds)
    extra = statistics.median(r[1] - r[0] for r in rounds)
    print(f"median: one window {before:.1f} MiB, two windows {after:.1f} MiB, "
          f"the second window +{extra:.1f} MiB PSS")


if __name__ == "__main__":
    main()
