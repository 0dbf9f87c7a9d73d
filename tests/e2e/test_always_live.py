#!/usr/bin/python3
"""Always live: the page comes back the moment the network does (as NetworkManager tells
it), retries back off while the site stays down, a page whose web process stops answering
is noticed, and the window and the tray say since when the site has been missed.

    test_always_live.py KESTRAVANE DEMO_SERVER [unittest arguments, e.g. a class name]
"""

import os
import re
import signal
import time

from bus_standins import tray_properties
from client_case import ClientCase
from harness import DemoSite, run_tests, visible_windows, wait_for
from system_standins import FakeLogind, FakeNetworkManager
from test_everyday import OFFLINE_TITLE, free_port, press, quit_client, web_processes

BUS = "DBUS_SESSION_BUS_ADDRESS"
DEBUG = {"KESTRAVANE_DEBUG": "1"}


def offline_title(text):
    return re.fullmatch(r"(\(\d+\) )?KestraVane — offline since \d\d:\d\d", text or "")


class OfflineCase(ClientCase):
    def start_offline(self, env=None):
        """A client on a loopback port where no site answers yet, once its window shows the
        offline page; returns the client and the port."""
        port = free_port()
        client = self.start_client(url=f"http://127.0.0.1:{port}", env=dict(DEBUG, **(env or {})))
        wait_for("the window on the offline page", lambda: visible_windows(OFFLINE_TITLE))
        return client, port

    def site_comes_up(self, port):
        site = DemoSite("--port", str(port))
        self.addCleanup(site.stop)
        return site


class NetworkReturns(OfflineCase):
    def test_networkmanager_saying_connected_reloads_at_once_and_no_retry_runs_without_it(self):
        nm = FakeNetworkManager(os.environ[BUS]).start()
        self.addCleanup(nm.stop)
        client, port = self.start_offline(
            {"DBUS_SYSTEM_BUS_ADDRESS": os.environ[BUS], "GIO_USE_NETWORK_MONITOR": "networkmanager"})
        nm.disconnect()
        site = self.site_comes_up(port)
        # The retries due at 5 and 10 s find no network: none of them may load the page.
        time.sleep(12)
        self.assertEqual(site.page_requests(), [], "a retry ran while there was no network")
        nm.connect()
        site.wait_report("the start page once the network is back", lambda r: r["path"] == "/",
                         timeout=4)
        self.assertIn("page reloaded: the network is back", client.stderr())
        quit_client(client)


class BacksOff(OfflineCase):
    def test_retries_wait_5_then_10_then_20_s_and_the_title_and_tray_say_since_when(self):
        login = FakeLogind(os.environ[BUS]).start()
        self.addCleanup(login.stop)
        client, port = self.start_offline({"DBUS_SYSTEM_BUS_ADDRESS": os.environ[BUS]})
        item = tray_properties(client.item, ("Title",))
        self.assertTrue(offline_title(item["Title"]), item)
        # Each retry fails again and shows the offline page anew, with the next delay.
        seen, times = 0, []
        deadline = time.monotonic() + 60
        while len(times) < 4 and time.monotonic() < deadline:
            shown = client.stderr().count("offline page shown:")
            if shown > seen:
                times.append(time.monotonic())
                seen = shown
            time.sleep(0.1)
        self.assertEqual(len(times), 4, client.stderr())
        gaps = [later - earlier for earlier, later in zip(times, times[1:])]
        # Never early; late only by what a loaded machine adds to a load that fails.
        for gap, delay in zip(gaps, (5, 10, 20)):
            self.assertTrue(delay - 1 <= gap <= delay + 4, f"gaps {gaps}")
        self.assertIn("retry in 20 s", client.stderr())
        self.assertIn("retry in 40 s", client.stderr())
        # Back: the title and the tray say the name alone again.
        site = self.site_comes_up(port)
        login.wake_up()
        site.wait_report("the start page after a wake-up", lambda r: r["path"] == "/", timeout=5)
        wait_for("the plain title", visible_windows)
        wait_for("the plain tray title",
                 lambda: tray_properties(client.item, ("Title",))["Title"] == "KestraVane")
        self.assertIn("live again: a page loaded", client.stderr())
        quit_client(client)




class UnreadKept(ClientCase):
    site_path = "/__alerts"

    def test_the_unread_count_stays_in_the_title_and_tray_while_the_site_is_missed(self):
        client = self.start_client()
        self.site.wait_report("the alerts page", lambda r: r["path"] == "/__alerts/")
        self.site.click("#count-3")
        wait_for("the window titled (3) KestraVane", lambda: visible_windows(r"\(3\) KestraVane"))
        self.site.stop()
        client.menu.click("Morning briefing")  # a page of the site, which fails now
        wait_for("the offline title with the count",
                 lambda: visible_windows(r"\(3\) " + OFFLINE_TITLE), timeout=15)
        title = tray_properties(client.item, ("Title",))["Title"]
        self.assertTrue(offline_title(title) and title.startswith("(3) "), title)
        quit_client(client)


def resume(pids):
    for pid in pids:
        try:
            os.kill(pid, signal.SIGCONT)
        except ProcessLookupError:
            pass


class StoppedCase(ClientCase):
    client_env = DEBUG

    def stop_web_processes(self, client):
        """SIGSTOP for the client's web processes (SIGCONT after the test); their ids."""
        pids = wait_for("a web process", lambda: web_processes(client.pid))
        for pid in pids:
            os.kill(pid, signal.SIGSTOP)
        self.addCleanup(resume, pids)
        return pids


class NotRespondingShown(StoppedCase):
    def test_a_bar_comes_after_10_s_without_an_answer_wait_gives_10_s_more_and_it_goes(self):
        client = self.start_client()
        self.site.wait_report("the start page", lambda r: r["path"] == "/")
        window = wait_for("the visible window", visible_windows)[0]
        shown = lambda: client.stderr().count("not responding bar shown:")  # noqa: E731
        pids = self.stop_web_processes(client)
        stopped = time.monotonic()
        wait_for("the bar", lambda: shown() == 1, timeout=20)
        self.assertGreaterEqual(time.monotonic() - stopped, 9.5)
        # The client's own parts keep answering while the page cannot.
        self.assertIn("Quit KestraVane", client.menu.labels())
        press(window, "alt+a")
        wait_for("Wait chosen", lambda: "Wait chosen" in client.stderr())
        waited = time.monotonic()
        wait_for("the bar again", lambda: shown() == 2, timeout=20)
        self.assertGreaterEqual(time.monotonic() - waited, 9.5)
        resume(pids)
        wait_for("the page answering", lambda: "page answers again" in client.stderr(), timeout=10)
        self.assertTrue(client.stderr().rstrip().count("not responding bar hidden") >= 2)
        self.assertNotIn("page reloaded: no answer", client.stderr())
        quit_client(client)

    def test_reload_on_the_bar_ends_the_stuck_page_and_loads_it_afresh(self):
        client = self.start_client()
        before = self.site.wait_report("the start page", lambda r: r["path"] == "/")
        window = wait_for("the visible window", visible_windows)[0]
        pids = self.stop_web_processes(client)
        wait_for("the bar", lambda: "not responding bar shown" in client.stderr(), timeout=20)
        press(window, "alt+r")
        self.site.wait_report("the page loaded afresh",
                              lambda r: r["documentId"] != before["documentId"], timeout=15)
        wait_for("the stuck web process ended",
                 lambda: not any(os.path.exists(f"/proc/{pid}") for pid in pids))
        quit_client(client)


class NotRespondingHidden(StoppedCase):
    def test_the_page_is_reloaded_once_after_a_minute_and_the_tray_opens_a_live_page(self):
        client = self.start_client("-hidden")
        before = self.site.wait_report("the start page, loaded while hidden",
                                       lambda r: r["path"] == "/")
        pids = self.stop_web_processes(client)
        stopped = time.monotonic()
        after = self.site.wait_report("the page reloaded",
                                      lambda r: r["documentId"] != before["documentId"],
                                      timeout=90)
        self.assertGreaterEqual(time.monotonic() - stopped, 58)
        wait_for("the stuck web process ended",
                 lambda: not any(os.path.exists(f"/proc/{pid}") for pid in pids))
        log = client.stderr()
        self.assertEqual(log.count("page reloaded: no answer"), 1, log)
        self.assertNotIn("not responding bar shown", log)
        client.menu.click("Open KestraVane")
        wait_for("the window shown from the tray", visible_windows)
        self.site.wait_report("the live page reporting", lambda r: r["seq"] > after["seq"],
                              timeout=5)
        quit_client(client)


if __name__ == "__main__":
    run_tests()
