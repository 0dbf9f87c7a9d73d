"""Downloads judged by their own request, tried with the real binary: a page of the site that
saves files the ways a page can (a link the user clicks, a script's burst, a trip to another
host that answers with an attachment)."""

import os
import time
import unittest
import urllib.parse

from client_case import ClientCase
from harness import (NO_USER_KEYS, ON_WAYLAND, press_key, run_tests,
                     visible_windows, wait_for)


class Downloads(ClientCase):
    """One client, with its debug log on, on the content page of the site; a second demo site
    is the other host."""

    shared_client = True
    other_site = True
    downloads_folder = True
    client_env = {"KESTRAVANE_DEBUG": "1"}

    @classmethod
    def prepare(cls):
        # The window adds "/" to the site address: "end" takes it.
        cls.site_path = f"/__content?{urllib.parse.urlencode({'other': cls.other.base})}&end="

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.site.wait_report(
            "the content page, decorated",
            lambda r: r["path"].startswith("/__content") and r.get("dataClient") == "desktop",
            timeout=30)

    def saved(self, prefix):
        return [n for n in os.listdir(self.downloads) if n.startswith(prefix)]

    def notices(self, summary):
        return [n for n in self.services.notifications(self.client.pid) if n.summary == summary]

    def test_a_scripts_burst_saves_one_file_and_says_so_once(self):
        self.site.click("#burst")
        wait_for("the burst done", lambda: self.site.saw("/__burst-done"), timeout=30)
        wait_for("the one saved", lambda: self.saved("burst-"), timeout=10)
        time.sleep(1)  # room for a second file that should not come
        self.assertEqual(len(self.saved("burst-")), 1, self.saved("burst-"))
        asked = [r for r in self.site.requests() if r["path"] == "/__attachment"]
        self.assertGreater(len(asked), 1)  # the engine did start the others
        self.assertEqual(len(self.notices("Downloads cancelled")), 1)
        self.assertIn("download cancelled: more than one in 10 s without the user",
                      self.client.stderr())

    def test_an_attachment_from_a_trip_elsewhere_is_not_saved(self):
        seq = self.site.report()["seq"]
        self.site.click("#away-download")
        wait_for("the trip clicked", lambda: self.site.clicked("#away-download"))
        self.site.wait_report("two reports later", lambda r: r["seq"] >= seq + 2)
        time.sleep(2)  # room for a download that should not happen
        self.assertEqual(self.saved("evil"), [])
        log = self.client.stderr()
        # The trip itself may be stopped before it leaves; where it is not, the download is.
        if self.other.saw("/__attachment", "name=evil-tool.desktop"):
            self.assertIn("download cancelled: not started by the site's main document "
                          f"(from {self.other.base})", log)
        self.assertNotIn("evil-tool", log)  # an origin in the log, never an address

    @unittest.skipIf(ON_WAYLAND, NO_USER_KEYS)
    def test_a_download_link_the_user_follows_is_saved(self):
        self.site.click("focus #linked")
        wait_for("the link focused", lambda: self.site.clicked("focus #linked"))
        press_key(wait_for("the window", visible_windows)[0], "Return")
        wait_for("the file saved", lambda: self.saved("linked"), timeout=30)
        with open(os.path.join(self.downloads, "linked.txt")) as f:
            self.assertEqual(f.read(), "attachment linked.txt\n")


if __name__ == "__main__":
    run_tests()
