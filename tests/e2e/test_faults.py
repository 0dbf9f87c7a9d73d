#!/usr/bin/python3
"""The real kestravane binary when the desktop around it fails: no notification server, one
that never answers, no URL opener, a client killed outright, a page that floods the host
channel.

    test_faults.py KESTRAVANE DEMO_SERVER [unittest arguments, e.g. a class name]
"""

import os
import signal
import sys
import time
import urllib.parse

# The stress page's counts.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "demo"))

import pages  # noqa: E402
from bus_standins import NOTIFICATIONS_NAME  # noqa: E402
from client_case import ClientCase  # noqa: E402
from gi.repository import Gio, GLib  # noqa: E402  (versions chosen by bus_standins)
from harness import lock_is_free, processes, run_tests, visible_windows, wait_for  # noqa: E402

UPDATE_LABEL = "Update to v0.37.0"
NOTIFY_REPLY_TIMEOUT = 5  # seconds the client waits for a Notify reply
# Room for a loaded machine: the page decoration runs after the check, then the page reports
# once a second. Not a speed requirement, a bound on waiting for a stuck call.
SLACK = 5


def bus_name_owned(name):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "NameHasOwner", GLib.Variant("(s)", (name,)), GLib.VariantType("(b)"),
                          Gio.DBusCallFlags.NONE, 5000, None)
    return reply.unpack()[0]


def resident_bytes(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) * 1024
    raise AssertionError(f"no VmRSS for process {pid}")


class FaultTestCase(ClientCase):
    def assert_answers_the_tray(self, client):
        """Still running, and a tray click still reaches the window: it loads Macro."""
        self.assertTrue(client.running())
        before = len([r for r in self.site.requests() if r["path"].endswith("/macro")])
        client.menu.click("Macro")
        wait_for("the macro page asked for after a tray click",
                 lambda: len([r for r in self.site.requests()
                              if r["path"].endswith("/macro")]) > before)
        self.assertTrue(client.running())


def update_shown(site, menu):
    """Whether the tray entry and the page's update button both name the update."""
    report = site.report()
    return UPDATE_LABEL in menu.labels() and report.get("updateText") == UPDATE_LABEL


class NoNotificationServer(FaultTestCase):
    notifications = "absent"

    def test_the_update_is_shown_without_notifications_and_the_client_runs_on(self):
        client = self.start_client()
        wait_for("the update in the tray and on the page",
                 lambda: update_shown(self.site, client.menu),
                 timeout=30)
        self.assertFalse(bus_name_owned(NOTIFICATIONS_NAME))
        self.assert_answers_the_tray(client)


class SilentNotificationServer(FaultTestCase):
    notifications = "silent"

    def test_a_notify_call_never_answered_holds_the_update_back_no_longer_than_its_timeout(self):
        client = self.start_client()
        found = wait_for("the release check", lambda: self.site.saw("/api/v1/release") and
                         time.monotonic(), interval=0.02)
        wait_for("the update in the tray and on the page",
                 lambda: update_shown(self.site, client.menu),
                 timeout=NOTIFY_REPLY_TIMEOUT + SLACK + 10)
        took = time.monotonic() - found
        self.assertLess(took, NOTIFY_REPLY_TIMEOUT + SLACK,
                        f"the update appeared {took:.1f} s after the release was found")
        # The client did ask, and got no answer: the wait above was spent on that call.
        self.assertEqual(len(self.services.notifications(client.pid)), 1)
        self.assert_answers_the_tray(client)

    def test_quitting_while_a_notify_call_hangs_ends_with_0_and_frees_the_lock(self):
        client = self.start_client()
        wait_for("the Notify call that will never be answered",
                 lambda: self.services.notifications(client.pid), timeout=30)
        asked = time.monotonic()
        client.menu.click("Quit KestraVane")
        self.assertEqual(client.wait_exit(NOTIFY_REPLY_TIMEOUT + SLACK), 0)
        # Quitting cancels the call: the end never waits for the reply's time-out.
        took = time.monotonic() - asked
        self.assertLess(took, NOTIFY_REPLY_TIMEOUT - 2, f"the client ended {took:.1f} s after Quit")
        self.assertTrue(lock_is_free(self.sandbox.lock_file))

    def test_page_notifications_wait_for_the_server_without_holding_the_window_up(self):
        # No release there: no update notification either.
        client = self.start_client(url=self.site.base + "/__alerts")
        self.site.wait_report("the alerts page", lambda r: r["path"] == "/__alerts/")
        self.site.click("#notify", "#notify-again", "#notify-untagged")
        notes = lambda: self.services.notifications(client.pid)  # noqa: E731
        wait_for("two Notify calls, the second tag's one held for the first's answer",
                 lambda: [n.summary for n in notes()] == ["Price <b>alert</b>", "Desk"])
        # The window's main loop answers while both calls still wait.
        self.assert_answers_the_tray(client)
        self.assertEqual(len(notes()), 2)
        # The first call's time-out lets the held replacement go, as a new bubble.
        third = wait_for("the held replacement sent", lambda: len(notes()) == 3 and notes()[2],
                         timeout=NOTIFY_REPLY_TIMEOUT + SLACK)
        self.assertEqual((third.summary, third.replaces_id), ("Price alert 2", 0))


class NoUrlOpener(FaultTestCase):
    def test_links_and_the_update_entry_crash_nothing_without_xdg_open(self):
        empty_bin = os.path.join(self.sandbox.root, "empty-bin")
        os.mkdir(empty_bin)
        client = self.start_client(env={"PATH": empty_bin})
        wait_for("the update on the page", lambda: update_shown(self.site, client.menu),
                 timeout=30)
        for selector in ("#link-ext", "[data-app-update]"):
            with self.subTest(selector=selector):
                self.site.click(selector)
                wait_for(f"{selector} clicked", lambda: self.site.clicked(selector))
                self.assertTrue(client.running())
        client.menu.click(UPDATE_LABEL)
        self.assert_answers_the_tray(client)
        self.assertEqual(self.sandbox.opened(), [])


def group_members(group):
    """Live processes of a process group, as (pid, name)."""
    return [(p.pid, p.name) for p in processes() if p.group == group]


def kill_group(pid):
    try:
        os.killpg(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


class KilledClient(FaultTestCase):
    def test_after_kill_9_the_next_start_runs_and_keeps_its_single_copy(self):
        killed = self.start_client()
        wait_for("the first window", visible_windows)
        self.addCleanup(kill_group, killed.pid)
        helpers = [m for m in group_members(killed.pid) if m[0] != killed.pid]
        self.assertTrue(helpers, "the client runs no web process to be left behind")
        # The client alone, as a crash would end it: its web processes are left to notice.
        os.kill(killed.pid, signal.SIGKILL)
        self.assertEqual(killed.wait_exit(), -signal.SIGKILL)
        wait_for("the killed client's window gone", lambda: not visible_windows())
        # Its web processes notice they lost their host and end too.
        wait_for("the killed client's helper processes gone", lambda: not group_members(killed.pid))
        # What the killed copy left behind is still there for the next start to meet.
        self.assertTrue(os.path.exists(self.sandbox.lock_file))

        client = self.start_client()
        wait_for("the window of the next start", visible_windows)
        second = self.start_client(tray=False)
        self.assertEqual(second.wait_exit(), 0)
        self.assert_answers_the_tray(client)


OPENER_DIR_SCRIPT = """#!/bin/sh
# Stand-in URL opener for many calls at once: each call gets a file of its own, one
# argument a line, so calls made side by side never mix their records.
f=$(mktemp "$KV_TEST_OPENED_DIR/call.XXXXXX") && printf '%s\\n' "$@" > "$f"
"""


class PageFlood(FaultTestCase):
    site_path = "/__stress"
    # The client's own resident size settles within this of where it was before the flood
    # (it peaks some 60 MB higher while the flood is handled).
    RESIDENT_MARGIN = 16 * 1024 * 1024

    def opened_calls(self):
        calls = []
        for name in sorted(os.listdir(self.opened_dir)):
            with open(os.path.join(self.opened_dir, name)) as f:
                calls.append(f.read().splitlines())
        return calls

    def test_a_flood_of_messages_from_the_page_opens_nothing_and_memory_settles(self):
        bin_dir = self.sandbox.add_program("flood-bin", "xdg-open", OPENER_DIR_SCRIPT)
        self.opened_dir = os.path.join(self.sandbox.root, "opened-calls")
        os.mkdir(self.opened_dir)
        client = self.start_client(env={"KV_TEST_OPENED_DIR": self.opened_dir,
                                        "PATH": bin_dir + os.pathsep + "/usr/bin:/bin"})
        self.site.wait_report("the stress page, decorated",
                              lambda r: r["path"] == "/__stress/"
                              and r.get("dataClient") == "desktop")
        before = resident_bytes(client.pid)

        self.site.click("#stress-post")
        # The channel is the client's own script's: the page's posts all fail in the page.
        done = urllib.parse.urlencode({"junk": pages.STRESS_JUNK, "opens": pages.STRESS_OPENS,
                                       "big": pages.STRESS_BIG, "reached": 0})
        wait_for("the page done posting", lambda: self.site.saw("/__stress-done", done),
                 timeout=60)
        # A tray click goes through the same main loop as any message; once it has been
        # answered, a late open would have had its chance.
        self.assert_answers_the_tray(client)
        self.assertEqual(self.opened_calls(), [])

        wait_for("the client's resident size back near where it was",
                 lambda: resident_bytes(client.pid) < before + self.RESIDENT_MARGIN,
                 timeout=20, interval=0.5)


if __name__ == "__main__":
    run_tests()
