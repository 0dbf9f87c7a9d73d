#!/usr/bin/python3
"""The real kestravane binary under Xvfb and a private D-Bus session, against the demo site,
with a stand-in tray host, notification server and URL opener.

    test_client.py KESTRAVANE DEMO_SERVER [unittest arguments, e.g. a class name]
"""

import os
import signal
import time
import unittest
import urllib.parse

from client_case import ClientCase
from harness import (APP_ID, NO_USER_KEYS, ON_WAYLAND, lock_is_free, press_key, request_close,
                     run_tests, visible_windows, wait_for)

VERSION_LINE = "kestravane desktop 0.36.1 2026-12-01\n"
LABEL = "Desktop v0.36.1"
PAGE_ENTRIES = ["Open KestraVane", "Morning briefing", "KV mode (Live TV)", "Macro",
                "Subscribe to the 8:00 brief"]
LINUX_INSTALLER = "/downloads/kestravane-linux-amd64.tar.xz"


def tray_labels(update_label):
    return PAGE_ENTRIES + [None, update_label, "Quit KestraVane"]


def decorated(report):
    return report.get("dataClient") == "desktop" and report.get("versionText") == LABEL


class ClientTestCase(ClientCase):
    """One demo site and one client for the whole class; each test leaves the client
    running with its window visible."""

    shared_client = True

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.menu = cls.client.menu

    def show_home(self):
        """Loads the start page through the tray and waits until the client decorated it."""
        before = self.site.report().get("documentId")
        self.menu.click("Morning briefing")
        return self.site.wait_report(
            "the start page, loaded again and decorated",
            lambda r: r["path"] == "/" and r["documentId"] != before and decorated(r))

    def wait_opened(self, count):
        return wait_for(f"{count} calls of the URL opener",
                        lambda: len(self.sandbox.opened()) >= count and self.sandbox.opened())


# No display for the client.
HEADLESS = {"DISPLAY": None, "WAYLAND_DISPLAY": None}


class CommandLine(ClientCase):
    """Answers that come before any display is needed."""

    def test_flags_are_answered_without_a_display(self):
        cases = [
            # (arguments, exit status, standard output, start of standard error)
            (["-version"], 0, VERSION_LINE, ""),
            (["-url", "https://x.example", "-version"], 0, VERSION_LINE, ""),
            (["--version=true"], 0, VERSION_LINE, ""),
            (["-nope"], 2, "", "flag provided but not defined: -nope\nUsage of "),
            (["-version", "-nope"], 2, "", "flag provided but not defined: -nope\n"),
            (["-version=maybe"], 2, "",
             'invalid boolean value "maybe" for -version: parse error\n'),
            (["-url"], 2, "", "flag needs an argument: -url\n"),
        ]
        for args, status, stdout, stderr in cases:
            with self.subTest(args=args):
                client = self.start_client(*args, url=False, env=HEADLESS, tray=False)
                self.assertEqual(client.wait_exit(), status)
                self.assertEqual(client.stdout(), stdout)
                self.assertTrue(client.stderr().startswith(stderr), client.stderr())

    def test_without_a_display_the_run_fails_with_an_app_record(self):
        client = self.start_client(url="http://127.0.0.1:9", env=HEADLESS, tray=False)
        self.assertEqual(client.wait_exit(), 1)
        lines = client.stderr().splitlines()
        self.assertEqual(len(lines), 2, lines)
        self.assertIn(" level=INFO msg=starting version=0.36.1 url=http://127.0.0.1:9", lines[0])
        self.assertIn(" level=ERROR msg=app err=", lines[1])


    def test_a_site_the_window_cannot_load_ends_with_an_app_record_and_no_window(self):
        for address, logged in [("https://a b", '"https://a b"'),
                                ("kestravane.eu", "kestravane.eu")]:
            with self.subTest(address=address):
                client = self.start_client(url=address, tray=False)
                self.assertEqual(client.wait_exit(), 1)
                lines = client.stderr().splitlines()
                self.assertEqual(len(lines), 2, lines)
                self.assertIn(" msg=starting version=0.36.1 url=" + logged, lines[0])
                self.assertIn(" level=ERROR msg=app err=", lines[1])
                self.assertTrue(lines[1].endswith(" url=" + logged), lines[1])
                self.assertEqual(visible_windows(), [])
                self.assertFalse(os.path.exists(self.sandbox.lock_file))


class RunningClient(ClientTestCase):
    """The demo release endpoint offers 0.37.0 to the running 0.36.1."""

    def test_window_shows_the_site_after_the_first_load(self):
        wait_for("a visible window titled KestraVane", visible_windows)
        self.assertTrue(self.site.saw("/"))
        wait_for("the start page's load beacon", lambda: self.site.saw("/__loaded", "path=%2F"))

    def test_tray_menu_lists_the_site_sections_and_names_the_update(self):
        wait_for("the tray menu with the update named",
                 lambda: self.menu.labels() == tray_labels("Update to v0.37.0"),
                 timeout=30)

    def test_one_notification_announces_the_update(self):
        # The first page decoration follows the first check, notification included.
        self.site.wait_report("a decorated page", decorated)
        notifications = self.services.notifications(self.client.pid)
        self.assertEqual(len(notifications), 1, self.services.notifications())
        note = notifications[0]
        self.assertEqual(note.app_name, "KestraVane")
        self.assertEqual(note.replaces_id, 0)
        self.assertEqual(note.summary, "KestraVane update")
        self.assertEqual(note.body, "Version 0.37.0 is available.")
        self.assertEqual(note.hints.get("desktop-entry"), APP_ID)
        self.assertEqual(note.hints.get("sound-name"), "message-new-instant")
        self.assertTrue(note.icon or "image-data" in note.hints or "image-path" in note.hints,
                        "the notification carries no icon")

    def test_footer_gets_the_version_and_the_update_button(self):
        report = self.site.wait_report(
            "the update button in the footer",
            lambda r: decorated(r) and r["updateText"] == "Update to v0.37.0")
        self.assertEqual(report["footerTail"][-3:], [
            {"node": "#text", "text": " · "},
            {"node": "span", "text": LABEL, "attributes": ["class=muted", "data-app-version="]},
            {"node": "button", "text": "Update to v0.37.0",
             "attributes": ["class=pf-chip on", "data-app-update=", "type=button"]},
        ])
        self.assertEqual(report["downloadTitle"], "Desktop app " + LABEL)

    def press_return_on(self, selector):
        """The user's own key on the focused element (X11 only: see NO_USER_KEYS)."""
        def focused():
            return sum(1 for r in self.site.requests() if r["path"] == "/__clicked"
                       and urllib.parse.unquote(r["query"]) == "selector=focus " + selector)
        before = focused()
        self.site.click("focus " + selector)
        wait_for(f"{selector} focused", lambda: focused() > before)
        press_key(wait_for("the window", visible_windows)[0], "Return")

    @unittest.skipIf(ON_WAYLAND, NO_USER_KEYS)
    def test_links_that_leave_the_site_go_to_the_browser(self):
        # Only the user's own action hands an address to the browser: a key on the focused
        # link. The update button too takes the user's own clicks only (the page tests click
        # it as the user does): the page's script clicking it opens nothing.
        port = int(self.site.base.rsplit(":", 1)[1])
        external = "https://example.org/markets/rates?x=1&y=2#top"
        cases = [
            ("#link-ext", external),
            ("#link-port", f"http://127.0.0.1:{port + 1}/board"),
        ]
        self.show_home()
        self.site.wait_report("the update button on the start page",
                              lambda r: r["path"] == "/" and r["hasUpdateButton"])
        for selector, expected in cases:
            with self.subTest(selector=selector):
                before = len(self.sandbox.opened())
                self.press_return_on(selector)
                opened = self.wait_opened(before + 1)
                self.assertEqual(opened[before:], [[expected]])
        before = len(self.sandbox.opened())
        self.site.click("[data-app-update]")
        wait_for("the update button clicked", lambda: self.site.clicked("[data-app-update]"))
        self.press_return_on("#link-ext")
        self.wait_opened(before + 1)
        time.sleep(1)
        self.assertEqual(self.sandbox.opened()[before:], [[external]])

    def test_a_links_click_by_script_alone_opens_nothing(self):
        home = self.show_home()
        before = len(self.sandbox.opened())
        self.site.click("#link-ext")
        wait_for("the link clicked", lambda: self.site.clicked("#link-ext"))
        seq = self.site.report()["seq"]
        after = self.site.wait_report("two reports after the click", lambda r: r["seq"] >= seq + 2)
        self.assertEqual(after["documentId"], home["documentId"])
        self.assertEqual(len(self.sandbox.opened()), before)

    @unittest.skipIf(ON_WAYLAND, NO_USER_KEYS)
    def test_mail_links_stay_with_the_page_and_never_reach_the_browser(self):
        home = self.show_home()
        self.press_return_on("#link-mail")
        # The web view cannot show a mail address: the page stays as it was.
        seq = self.site.report()["seq"]
        after = self.site.wait_report("two reports after the click", lambda r: r["seq"] >= seq + 2)
        self.assertEqual(after["documentId"], home["documentId"])
        # A link opened after it proves the client has had its chance to pass it on.
        before = len(self.sandbox.opened())
        self.press_return_on("#link-ext")
        opened = self.wait_opened(before + 1)
        self.assertFalse([call for call in opened if any("mailto:" in a for a in call)], opened)

    def test_same_host_links_stay_in_the_window(self):
        self.show_home()
        before = len(self.sandbox.opened())
        self.site.click("#link-same")
        self.site.wait_report("the about page in the window",
                              lambda r: r["path"] == "/about?from=same" and decorated(r))
        self.assertTrue(self.site.saw("/about", "from=same"))
        self.assertEqual(len(self.sandbox.opened()), before)

    @unittest.skipIf(ON_WAYLAND, NO_USER_KEYS)
    def test_a_new_window_on_the_site_opens_a_window_of_the_site(self):
        # target="_BLANK" is not the page script's "_blank": the window's new-window rule
        # takes it. The user opens it (a key on the focused link), as pop-up rules ask, and it
        # opens beside the main window, whose page stays.
        self.show_home()
        before = len(self.sandbox.opened())
        self.site.click("focus #link-blank-upper")
        wait_for("the link focused", lambda: self.site.clicked("focus #link-blank-upper"))
        press_key(wait_for("the window", visible_windows)[0], "Return")
        self.site.wait_report("the about page in a window of the site",
                              lambda r: r["path"] == "/about?from=BLANK" and decorated(r))
        second = wait_for("the window of the site", lambda: visible_windows("About · KestraVane"))
        self.assertEqual(len(visible_windows()), 1)  # the main window is still there
        self.assertEqual(len(self.sandbox.opened()), before)
        # It closes for real, and leaves the shared client as it found it.
        request_close(second[0])
        wait_for("the window of the site gone", lambda: not visible_windows("About · KestraVane"))

    def test_tray_update_entry_opens_the_linux_download(self):
        wait_for("the update entry", lambda: "Update to v0.37.0" in self.menu.labels(), timeout=30)
        before = len(self.sandbox.opened())
        self.menu.click("Update to v0.37.0")
        opened = self.wait_opened(before + 1)
        self.assertEqual(opened[before:], [[self.site.base + LINUX_INSTALLER]])

    def test_a_click_on_the_update_notification_opens_the_linux_download(self):
        self.site.wait_report("a decorated page", decorated)
        note = self.services.notifications(self.client.pid)[0]
        self.assertEqual(note.summary, "KestraVane update")
        self.assertIn("default", note.actions[::2])
        before = len(self.sandbox.opened())
        self.services.click(note.id)
        opened = self.wait_opened(before + 1)
        self.assertEqual(opened[before:], [[self.site.base + LINUX_INSTALLER]])

    def test_close_hides_and_open_brings_the_same_page_back(self):
        home = self.show_home()
        window = wait_for("the visible window", visible_windows)[0]
        pages_before = len(self.site.page_requests())
        request_close(window)
        wait_for("the window hidden", lambda: not visible_windows())
        self.assertTrue(self.client.running())
        self.menu.click("Open KestraVane")
        wait_for("the window shown again", visible_windows)
        # Two reports after the window came back, from the document that was there before.
        seq = self.site.report()["seq"]
        again = self.site.wait_report("a report from the shown window",
                                      lambda r: r["seq"] >= seq + 2)
        self.assertEqual(again["documentId"], home["documentId"])
        self.assertEqual(len(self.site.page_requests()), pages_before)

    def test_macro_entry_brings_the_hidden_window_back_on_macro(self):
        window = wait_for("the visible window", visible_windows)[0]
        request_close(window)
        wait_for("the window hidden", lambda: not visible_windows())
        self.menu.click("Macro")
        wait_for("the site asked for /macro", lambda: self.site.saw("/macro"))
        wait_for("the window shown again", visible_windows)
        self.site.wait_report("the macro page", lambda r: r["path"] == "/macro")

    def test_second_copy_exits_0_and_the_first_stays(self):
        wait_for("the visible window", visible_windows)
        second = self.start_client(tray=False)
        self.assertEqual(second.wait_exit(), 0)
        self.assertIn(" msg=starting ", second.stderr())
        self.assertTrue(self.client.running())
        self.assertTrue(os.path.exists(self.sandbox.lock_file))
        self.assertTrue(visible_windows())


class ReleaseEndpointDown(ClientTestCase):
    site_options = ("--release-down",)

    def test_no_update_is_announced_and_the_entry_opens_downloads(self):
        # The first page decoration follows the first (failed) check.
        report = self.site.wait_report("a decorated page", decorated)
        self.assertFalse(report["hasUpdateButton"])
        self.assertEqual(self.services.notifications(self.client.pid), [])
        self.assertEqual(self.menu.labels(), tray_labels("Check for updates"))
        self.menu.click("Check for updates")
        self.assertEqual(self.wait_opened(1), [[self.site.base + "/downloads"]])


def hide_then_quit(client, menu):
    request_close(visible_windows()[0])
    wait_for("the window hidden", lambda: not visible_windows())
    menu.click("Quit KestraVane")


class Ending(ClientCase):
    """Every way to quit ends the process with 0 and frees the lock, leaving its file: a copy
    starting meanwhile must lock the same file, never a new one beside it."""

    def test_quitting_ends_with_0_and_frees_the_lock(self):
        ways = [
            ("tray Quit", lambda client, menu: menu.click("Quit KestraVane")),
            ("tray Quit while hidden", hide_then_quit),
            ("SIGTERM", lambda client, menu: client.signal(signal.SIGTERM)),
            ("SIGINT", lambda client, menu: client.signal(signal.SIGINT)),
        ]
        for name, quit_client in ways:
            with self.subTest(way=name):
                sandbox = self.fresh_sandbox()
                client = self.start_client(sandbox=sandbox)
                wait_for("the visible window", visible_windows)
                self.assertFalse(lock_is_free(sandbox.lock_file))
                quit_client(client, client.menu)
                self.assertEqual(client.wait_exit(), 0)
                self.assertTrue(lock_is_free(sandbox.lock_file))


if __name__ == "__main__":
    run_tests()
