#!/usr/bin/python3
"""The site's own notifications and its unread count on the desktop, with the real binary
under Xvfb and the stand-in notification server, tray host and dock.

    test_alerts.py KESTRAVANE DEMO_SERVER [unittest arguments, e.g. a class name]
"""

import os
import re
import subprocess
import urllib.parse

from bus_standins import tray_properties
from client_case import ClientCase
from harness import (APP_ID, ON_WAYLAND, Paths, request_close, run_tests, visible_windows,
                     wait_for)


def window_titled(title):
    # X11 matches titles as a pattern; the Wayland session compares them as they are.
    return visible_windows(title if ON_WAYLAND else re.escape(title))


def tray_image(item):
    """The bytes of the image the tray item names now."""
    props = tray_properties(item, ("IconThemePath", "IconName"))
    with open(os.path.join(props["IconThemePath"], props["IconName"] + ".png"), "rb") as f:
        return f.read()


with open(os.path.join(Paths.repo, "assets", "tray-icon.png"), "rb") as f:
    PLAIN_TRAY_ICON = f.read()


class AlertsTestCase(ClientCase):
    """One client per class on the demo's alerts page (whose release endpoint does not
    exist, so the client posts no update notification of its own)."""

    shared_client = True
    site_path = "/__alerts"
    state = None  # the notifications key file's text to start with

    @classmethod
    def prepare(cls):
        if cls.state is not None:
            folder = os.path.join(cls.sandbox.env["XDG_STATE_HOME"], APP_ID)
            os.makedirs(folder)
            with open(os.path.join(folder, "notifications.ini"), "w") as f:
                f.write(cls.state)

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.item = cls.client.item
        cls.site.wait_report("the alerts page", lambda r: r["path"] == "/__alerts/")
        wait_for("a visible window", visible_windows)

    def notes(self):
        return self.services.notifications(self.client.pid)

    def wait_notes(self, count):
        return wait_for(f"{count} Notify calls", lambda: len(self.notes()) >= count and self.notes())

    def saw_event(self, event, **values):
        query = urllib.parse.urlencode({"event": event, **values}, quote_via=urllib.parse.quote)
        return self.site.saw("/__alert-event", query)

    def press(self, *buttons):
        self.site.click(*("#" + b for b in buttons))
        for b in buttons:
            wait_for(f"the page's #{b} clicked", lambda b=b: self.site.clicked("#" + b))


class PageNotifications(AlertsTestCase):

    def test_the_site_is_granted_from_the_start_and_a_frame_of_another_origin_never(self):
        self.assertTrue(self.saw_event("permission", value="granted"))
        self.press("frame")
        wait_for("the frame's answer", lambda: self.saw_event(
            "frame", before="default", answer="denied"))
        # The frame's try comes before its beacon; a notification of the site after it
        # shows that the client has had the frame's in hand.
        before = len(self.notes())
        self.press("notify-untagged")
        notes = self.wait_notes(before + 1)
        self.assertEqual([n.summary for n in notes[before:]], ["Desk"])
        self.assertFalse([n for n in notes if "frame" in n.summary], notes)

    def test_a_notification_is_escaped_replaced_by_its_tag_and_withdrawn_by_close(self):
        before = len(self.notes())
        self.press("notify")
        first = self.wait_notes(before + 1)[before]
        self.assertEqual(first.app_name, "KestraVane")
        self.assertEqual(first.replaces_id, 0)
        self.assertEqual(first.summary, "Price <b>alert</b>")
        self.assertEqual(first.body, "EUR/USD &lt;i&gt;1.09&lt;/i&gt; &amp; rising")
        self.assertEqual(first.hints.get("desktop-entry"), APP_ID)
        self.assertIn("default", first.actions[::2])
        self.assertTrue(first.icon)

        self.press("notify-again")
        second = self.wait_notes(before + 2)[before + 1]
        self.assertEqual((second.replaces_id, second.summary), (first.id, "Price alert 2"))

        self.press("close")
        wait_for("CloseNotification for the bubble",
                 lambda: first.id in self.services.closed_ids())
        self.assertEqual(len(self.notes()), before + 2)

    def test_a_click_brings_the_hidden_window_up_and_runs_the_pages_onclick(self):
        request_close(wait_for("the visible window", visible_windows)[0])
        wait_for("the window hidden", lambda: not visible_windows())
        before = len(self.notes())
        self.press("notify-untagged")
        note = self.wait_notes(before + 1)[before]
        self.services.click(note.id, activation_token="kv-test-token")
        wait_for("the window shown again", visible_windows)
        wait_for("the page's onclick", lambda: self.saw_event("click", title="Desk"))

    def test_the_server_closing_a_bubble_reaches_the_page_as_onclose(self):
        before = len(self.notes())
        self.press("notify")
        note = self.wait_notes(before + 1)[before]
        self.services.dismiss(note.id)
        wait_for("the page's onclose", lambda: self.saw_event("close", title="Price <b>alert</b>"))

    def test_the_title_count_reaches_the_window_the_tray_and_the_dock(self):
        self.assertEqual(tray_image(self.item), PLAIN_TRAY_ICON)
        self.press("count-3")
        wait_for("the window titled (3) KestraVane", lambda: window_titled("(3) KestraVane"))
        tray = wait_for("the tray titled (3) KestraVane", lambda: (
            tray_properties(self.item)["Title"] == "(3) KestraVane"
            and tray_properties(self.item)))
        self.assertEqual(tray["XAyatanaLabel"], "3")
        self.assertNotEqual(tray_image(self.item), PLAIN_TRAY_ICON)  # the badge
        updates = wait_for("a launcher count",
                           lambda: self.services.launcher_updates(self.client.pid))
        self.assertEqual(updates[-1], ("application://" + APP_ID + ".desktop",
                                       {"count": 3, "count-visible": True}))

        self.press("count-0")
        wait_for("the window titled KestraVane again", lambda: window_titled("KestraVane"))
        cleared = wait_for("the tray without a count", lambda: (
            tray_properties(self.item)["Title"] == "KestraVane" and tray_properties(self.item)))
        self.assertEqual(cleared["XAyatanaLabel"], "")
        self.assertEqual(tray_image(self.item), PLAIN_TRAY_ICON)
        wait_for("the launcher count cleared", lambda: self.services.launcher_updates(
            self.client.pid)[-1][1] == {"count": 0, "count-visible": False})


class Flood(AlertsTestCase):

    def test_fifty_notifications_in_a_second_give_five_and_one_summary(self):
        self.press("flood")
        wait_for("the page done posting", lambda: self.saw_event("flooded"))
        notes = wait_for("the summary", lambda: [n for n in self.notes()
                                                 if n.body.endswith("more alerts")] and self.notes())
        self.assertEqual([n.summary for n in notes], [f"Tick {i}" for i in range(5)] + ["KestraVane"])
        self.assertEqual(notes[-1].body, "45 more alerts")


class DoNotDisturbSwitch(AlertsTestCase):

    def test_the_menu_switch_holds_notifications_back_and_is_saved(self):
        window = wait_for("the visible window", visible_windows)[0]
        # KestraVane menu: About, then Do Not Disturb, by keyboard as a user may go.
        subprocess.run(["xdotool", "windowfocus", "--sync", str(window)], check=True)
        subprocess.run(["xdotool", "key", "--delay", "150", "F10", "Down", "Down", "Return"],
                       check=True)
        saved = os.path.join(self.sandbox.env["XDG_STATE_HOME"], APP_ID, "notifications.ini")
        wait_for("the switch saved", lambda: os.path.exists(saved))
        with open(saved) as f:
            self.assertIn("DoNotDisturb=true", f.read().split())
        self.press("notify", "count-3")
        wait_for("the window titled (3) KestraVane", lambda: window_titled("(3) KestraVane"))
        self.assertEqual(self.notes(), [])


class DoNotDisturb(AlertsTestCase):
    state = "[Notifications]\nDoNotDisturb=true\n"

    def test_saved_do_not_disturb_holds_every_notification_back_but_not_the_count(self):
        self.press("notify", "notify-untagged", "count-3")
        # The title changes after both notifications went to the client.
        wait_for("the window titled (3) KestraVane", lambda: window_titled("(3) KestraVane"))
        self.assertEqual(self.notes(), [])


if __name__ == "__main__":
    run_tests()
