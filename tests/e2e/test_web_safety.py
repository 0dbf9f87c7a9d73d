"""What web content may do in the client, tried as a hostile page would: a page of the site
that tries to leave it, and a frame of another origin inside it."""

import os
import stat
import time
import unittest
import urllib.parse

from client_case import ClientCase
from harness import (APP_ID, NO_USER_KEYS, ON_WAYLAND, press_key, processes,
                     run_tests, visible_windows, wait_for)


def namespace(pid, kind):
    return os.readlink(f"/proc/{pid}/ns/{kind}")


def web_processes(group):
    return [p.pid for p in processes() if p.group == group and p.name.startswith("WebKitWebProces")]


class WebSafety(ClientCase):
    """One client on a probe page of the site; a second demo site is the other origin, and
    a frame of it on the probe page is the hostile third party."""

    shared_client = True
    other_site = True
    downloads_folder = True

    @classmethod
    def prepare(cls):
        with open(os.path.join(cls.downloads, "report.txt"), "w") as f:
            f.write("mine\n")
        # A data folder left open by an older version: tightened at start.
        cls.data_dir = os.path.join(cls.sandbox.env["XDG_DATA_HOME"], APP_ID)
        os.makedirs(cls.data_dir, mode=0o755)
        os.chmod(cls.data_dir, 0o755)
        cls.cache_dir = os.path.join(cls.sandbox.env["XDG_CACHE_HOME"], APP_ID)

        cls.away = cls.other.base + "/landing"
        query = urllib.parse.urlencode({"to": cls.away,
                                        "frame": cls.other.base + "/__hostile?download=1"})
        # The window adds "/" to the site address: "end" takes it.
        cls.site_path = f"/__probe?{query}&end="

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.probe = cls.site.wait_report(
            "the probe page, decorated",
            lambda r: r["path"].startswith("/__probe") and r.get("dataClient") == "desktop",
            timeout=30)

    def assert_still_on_the_probe(self):
        seq = self.site.report()["seq"]
        after = self.site.wait_report("two reports later", lambda r: r["seq"] >= seq + 2)
        self.assertEqual(after["documentId"], self.probe["documentId"])

    last_script_download = 0.0

    def start_download(self, selector):
        """Follows the link to a download: on X11 with the user's own key (Return on the
        focused link); where keys cannot be sent, by the page's script, no more often than
        the client saves a download without the user (one in 10 s)."""
        if ON_WAYLAND:
            time.sleep(max(0.0, WebSafety.last_script_download + 10.5 - time.monotonic()))
            WebSafety.last_script_download = time.monotonic()
            self.site.click(selector)
            return
        self.site.click("focus " + selector)
        wait_for("the link focused", lambda: self.site.clicked("focus " + selector))
        press_key(wait_for("the window", visible_windows)[0], "Return")

    def downloads_listing(self):
        return sorted(os.listdir(self.downloads))

    def test_a_frame_of_another_origin_reaches_neither_the_channel_nor_the_disk(self):
        wait_for("the frame done posting", lambda: self.other.saw("/__hostile-done", "reached=0"))
        wait_for("the frame asking for its attachment",
                 lambda: self.other.saw("/__attachment", "name=evil.txt"))
        time.sleep(2)  # room for a download that should not happen
        self.assertNotIn("evil.txt", self.downloads_listing())
        self.assertFalse([c for c in self.sandbox.opened() if "frame" in c[0]])
        self.assert_still_on_the_probe()

    def test_a_form_posted_elsewhere_goes_nowhere(self):
        before = len(self.sandbox.opened())
        self.site.click("#post")
        wait_for("the post clicked", lambda: self.site.clicked("#post"))
        self.assert_still_on_the_probe()
        self.assertEqual(len(self.sandbox.opened()), before)

    def test_an_attachment_from_the_site_gets_a_name_of_its_own(self):
        self.start_download("#attachment")
        saved = os.path.join(self.downloads, "report (1).txt")
        wait_for("the download saved", lambda: os.path.exists(saved), timeout=30)
        with open(saved) as f:
            self.assertEqual(f.read(), "attachment report.txt\n")
        with open(os.path.join(self.downloads, "report.txt")) as f:
            self.assertEqual(f.read(), "mine\n")
        self.assertFalse(os.stat(saved).st_mode & 0o111)
        self.assertEqual([n for n in self.downloads_listing() if n.startswith(".")], [])
        done = wait_for("the notification", lambda: [
            n for n in self.services.notifications(self.client.pid)
            if n.summary == "Download complete"])
        self.assertEqual(done[0].body, "report (1).txt")
        self.assert_still_on_the_probe()

    def test_a_failed_download_leaves_nothing_and_says_so(self):
        self.start_download("#broken-attachment")
        failed = wait_for("the failure notification", lambda: [
            n for n in self.services.notifications(self.client.pid)
            if n.summary == "Download failed"],
            timeout=30)
        self.assertEqual(failed[0].body, "broken.txt")
        self.assertFalse([n for n in self.downloads_listing() if "broken" in n])

    @unittest.skipIf(ON_WAYLAND, NO_USER_KEYS)
    def test_pointer_lock_is_refused_even_on_the_users_click(self):
        self.site.click("focus #lock")
        wait_for("the button focused", lambda: self.site.clicked("focus #lock"))
        press_key(wait_for("the window", visible_windows)[0], "Return")
        wait_for("the page told", lambda: [r for r in self.site.requests()
                                           if r["path"] == "/__permission"])
        self.assertTrue(self.site.saw("/__permission", "pointer-lock=refused"))
        self.assertFalse(self.site.saw("/__permission", "pointer-lock=granted"))

    def test_the_web_process_runs_sandboxed(self):
        processes = wait_for("a web process", lambda: web_processes(self.client.pid))
        for pid in processes:
            self.assertNotEqual(namespace(pid, "mnt"), namespace(self.client.pid, "mnt"))
        self.assertNotIn("level=WARN", self.client.stderr())

    def test_web_data_folders_are_the_users_alone(self):
        for folder in (self.data_dir, self.cache_dir):
            self.assertEqual(stat.S_IMODE(os.stat(folder).st_mode), 0o700, folder)


class SandboxUnavailable(ClientCase):
    """Where the sandbox cannot run (here: no bubblewrap on PATH), the client runs without it
    and says so once, in its own log format."""

    def test_the_client_runs_and_warns_once(self):
        client = self.start_client(env={"PATH": self.sandbox.bin_dir}, tray=False)
        self.site.wait_report("the start page, decorated",
                         lambda r: r["path"] == "/" and r.get("dataClient") == "desktop",
                         timeout=30)
        # The client's own records (a web process may add toolkit lines of its own).
        records = [line for line in client.stderr().splitlines() if line.startswith("time=")]
        self.assertEqual(len(records), 2, records)  # "starting" and the warning
        self.assertRegex(records[1], r'^time=\S+ level=WARN msg="web sandbox off" '
                                     r'err="bwrap is not installed"$')
        self.assertTrue(client.running())


if __name__ == "__main__":
    run_tests()
