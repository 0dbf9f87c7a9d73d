"""New windows that a page asks for: window.open of the site and of another host, and the
two ways of signing in through an identity provider (the demo's DemoID on a second port): a
popup that answers its opener, and a link that leaves for the provider and comes back."""

import json
import os
import subprocess
import time
import unittest
import urllib.parse
import urllib.request

from client_case import ClientCase
from harness import (APP_ID, NO_USER_KEYS, ON_WAYLAND, press_key, request_close,
                     run_tests, visible_windows, wait_for)


def get_json(url):
    with urllib.request.urlopen(url, timeout=5) as response:
        return json.load(response)


class NewWindows(ClientCase):
    """One client on the site's /__windows page, with the provider's port on the user's
    sign-in list; a second demo site is the other host."""

    shared_client = True
    other_site = True
    downloads_folder = True
    client_env = {"KESTRAVANE_DEBUG": "1"}

    @classmethod
    def prepare(cls):
        cls.provider = get_json(cls.site.base + "/__provider")["base"]
        port = urllib.parse.urlsplit(cls.provider).port
        # Where the popup goes on: another host of the provider's own.
        cls.popup_title = f"localhost:{port}"
        config = os.path.join(cls.sandbox.env["XDG_CONFIG_HOME"], APP_ID)
        os.makedirs(config)
        with open(os.path.join(config, "settings.ini"), "w") as f:
            f.write(f"[Settings]\nsignInHosts=127.0.0.1:{port}\n")
        cls.away = cls.other.base + "/landing"
        # The window adds "/" to the site address: "end" takes it.
        cls.site_path = "/__windows?" + urllib.parse.urlencode({"to": cls.away}) + "&end="

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.site.wait_report("the page, decorated", lambda r: r["path"].startswith("/__windows")
                             and r.get("dataClient") == "desktop", timeout=30)

    def provider_saw(self, path, query_part=""):
        return [r for r in get_json(self.provider + "/__requests")
                if r["path"] == path and query_part in r["query"]]

    def site_saw(self, path, signed_in=None):
        return [r for r in self.site.requests() if r["path"] == path
                and (signed_in is None or r["signedIn"] == signed_in)]

    def opened_beacons(self, element):
        return [r["query"] for r in self.site.requests()
                if r["path"] == "/__opened" and f"id={element}&" in r["query"]]

    def press(self, selector):
        """Focuses selector on the page and presses Return there, as the user does."""
        clicks = len(self.site_saw("/__clicked"))
        self.site.click("focus " + selector)
        wait_for(f"{selector} focused", lambda: len(self.site_saw("/__clicked")) > clicks)
        press_key(wait_for("the window", visible_windows)[0], "Return")

    def current_page(self):
        return self.site.wait_report("the page", lambda r: r["path"].startswith("/__windows")
                                     and "opened=1" not in r["path"])

    def pick_from_link_menu(self, selector, entry):
        """Opens the focused link's context menu with the menu key and picks its entry at
        index entry with the arrow keys, as a user of the keyboard does."""
        clicks = len(self.site_saw("/__clicked"))
        menus = self.client.stderr().count("context menu for a link of")
        self.site.click("focus " + selector)
        wait_for(f"{selector} focused", lambda: len(self.site_saw("/__clicked")) > clicks)
        press_key(self.current_window(), "Menu")
        wait_for("the menu made",
                 lambda: self.client.stderr().count("context menu for a link of") > menus)
        time.sleep(0.5)  # the menu maps: X tells no client when another's popup is up
        subprocess.run(["xdotool", "key", *["Down"] * (entry + 1), "Return"], check=True,
                       timeout=10)

    def page_clicked_note(self):
        return [r for r in self.site.requests() if r["path"] == "/__alert-event"
                and r["query"] == "event=click&title=Windows"]

    def current_window(self):
        return wait_for("the window", visible_windows)[0]

    def close_second_window(self, window):
        request_close(window)
        wait_for("the second window gone", lambda: not visible_windows("Windows · KestraVane"))
        self.current_page()

    @unittest.skipIf(ON_WAYLAND, NO_USER_KEYS)
    def test_window_open_of_the_site_opens_a_second_window_that_closes_for_real(self):
        before = self.current_page()["documentId"]
        loads = len(self.site_saw("/__windows"))
        opened = len(self.sandbox.opened())
        self.press("#open-site")
        # The page script decorates the second window's page too.
        self.site.wait_report("the site's page in a second window, decorated",
                              lambda r: "opened=1" in r["path"] and r["documentId"] != before
                              and r.get("dataClient") == "desktop")
        second = wait_for("the second window", lambda: visible_windows("Windows · KestraVane"))
        self.assertEqual(len(second), 1)
        self.assertEqual(len(visible_windows()), 1)  # the main window is still there
        # The main window's page was not replaced: no other load of it.
        self.assertEqual([r for r in self.site_saw("/__windows")[loads:]
                          if "opened=1" not in r["query"]], [])
        self.assertEqual(len(self.sandbox.opened()), opened)
        self.assertIn("opened as a window of the site", self.client.stderr())
        request_close(second[0])
        wait_for("the second window gone", lambda: not visible_windows("Windows · KestraVane"))
        self.assertEqual(len(visible_windows()), 1)
        self.assertTrue(self.client.running())

    @unittest.skipIf(ON_WAYLAND, NO_USER_KEYS)
    def test_the_context_menus_first_entry_on_an_off_site_link_opens_it_in_the_browser(self):
        page = self.current_page()["documentId"]
        approvals = len(self.provider_saw("/approve", "mode=page"))
        opened = len(self.sandbox.opened())
        # The menu key opens the focused link's menu; its first entry is picked by keys.
        self.pick_from_link_menu("#signin-page", 0)
        wait_for("the URL opener", lambda: self.sandbox.opened()[opened:])
        self.assertEqual(self.sandbox.opened()[opened][0].split("?")[0],
                         self.provider + "/authorize")
        self.assertIn('"Open Link in Browser" picked by the user', self.client.stderr())
        time.sleep(1)  # room for a load in the window that should not happen
        self.assertEqual(len(self.provider_saw("/approve", "mode=page")), approvals)
        self.assertEqual(self.current_page()["documentId"], page)

    @unittest.skipIf(ON_WAYLAND, NO_USER_KEYS)
    def test_open_link_in_new_window_on_a_site_link_opens_a_second_window(self):
        page = self.current_page()["documentId"]
        opened = len(self.sandbox.opened())
        self.pick_from_link_menu("#site-link", 1)
        self.site.wait_report("the link's page in a second window, decorated",
                              lambda r: "via=link" in r["path"]
                              and r.get("dataClient") == "desktop")
        second = wait_for("the second window", lambda: visible_windows("Windows · KestraVane"))
        self.assertEqual(len(second), 1)
        self.assertIn('"Open Link in New Window" picked by the user', self.client.stderr())
        self.assertEqual(len(visible_windows()), 1)
        self.assertEqual(len(self.sandbox.opened()), opened)
        self.close_second_window(second[0])
        self.assertEqual(self.current_page()["documentId"], page)

    @unittest.skipIf(ON_WAYLAND, NO_USER_KEYS)
    def test_download_linked_file_saves_it_in_the_download_folder(self):
        # Counted by loads, not by the document last reported: an earlier case's sign-in may
        # still be reloading the page, whose report can come after this case starts.
        loads = len(self.site_saw("/__windows"))
        saves = self.client.stderr().count("download saved: complete")
        self.pick_from_link_menu("#file-link", 2)
        saved = os.path.join(self.downloads, "kestravane-linux-amd64.tar.xz")
        wait_for("the file saved",
                 lambda: self.client.stderr().count("download saved: complete") > saves)
        with open(saved) as f:
            self.assertEqual(f.read(), "The demo site carries no installers.\n")
        time.sleep(1)  # a load the pick might have started would have reached the site by now
        self.assertEqual(len(self.site_saw("/__windows")), loads)  # the page was not left

    @unittest.skipIf(ON_WAYLAND, NO_USER_KEYS)
    def test_a_notification_of_the_second_windows_page_shows_that_window(self):
        pid = self.client.pid
        before = [n.id for n in self.services.notifications(pid) if n.summary == "Windows"]
        self.press("#open-site-notify")
        second = wait_for("the second window", lambda: visible_windows("Windows · KestraVane"))
        note = wait_for("its page's notification", lambda: [
            n for n in self.services.notifications(pid)
            if n.summary == "Windows" and n.id not in before])[0]
        # Out of sight, as another desktop or a minimised window leaves it.
        subprocess.run(["xdotool", "windowunmap", "--sync", str(second[0])], check=True,
                       timeout=10)
        wait_for("the second window out of sight",
                 lambda: not visible_windows("Windows · KestraVane"))
        clicks = len(self.page_clicked_note())
        self.services.click(note.id, activation_token="kv-test-token")
        self.assertEqual(wait_for("the second window shown again",
                                  lambda: visible_windows("Windows · KestraVane")), second)
        wait_for("the page's onclick", lambda: len(
            self.page_clicked_note()) > clicks)
        self.assertEqual(len(visible_windows()), 1)
        self.close_second_window(second[0])

    @unittest.skipIf(ON_WAYLAND, NO_USER_KEYS)
    def test_window_open_of_another_host_goes_to_the_browser_unfetched(self):
        page = self.current_page()["documentId"]
        opened = len(self.sandbox.opened())
        self.press("#open-away")
        wait_for("the URL opener", lambda: self.sandbox.opened()[opened:])
        time.sleep(1)  # room for a second open or a fetch that should not happen
        self.assertEqual(self.sandbox.opened()[opened:], [[self.away]])
        self.assertFalse([r for r in self.other.requests() if r["path"] == "/landing"])
        self.assertEqual(self.current_page()["documentId"], page)
        self.assertIn("new window handed to the browser: " + self.other.base,
                      self.client.stderr())

    def test_window_open_without_the_users_action_opens_nothing(self):
        opened = len(self.sandbox.opened())
        authorized = len(self.provider_saw("/authorize"))
        # The page's own click() is no user action.
        self.site.click("#open-away", "#signin-popup")
        wait_for("both asked", lambda: self.opened_beacons("open-away")
                 and self.opened_beacons("signin-popup"))
        time.sleep(1.5)
        self.assertEqual(self.opened_beacons("open-away")[-1][-len("window=no"):], "window=no")
        self.assertEqual(len(self.sandbox.opened()), opened)
        self.assertEqual(len(self.provider_saw("/authorize")), authorized)
        self.assertFalse([r for r in self.other.requests() if r["path"] == "/landing"])
        self.assertFalse(visible_windows(self.popup_title))

    @unittest.skipIf(ON_WAYLAND, NO_USER_KEYS)
    def test_a_sign_in_popup_answers_its_opener_and_closes_itself(self):
        codes = len(self.site_saw("/signin/demoid"))
        opened = len(self.sandbox.opened())
        self.press("#signin-popup")
        wait_for("the site given the provider's code",
                 lambda: len(self.site_saw("/signin/demoid")) > codes, timeout=30)
        wait_for("the page, signed in", lambda: self.site_saw("/__windows", signed_in=True))
        # It went from the provider's first host to its second and back, inside the popup.
        self.assertTrue(self.provider_saw("/approve", "mode=popup"))
        self.assertTrue(self.provider_saw("/answer"))
        wait_for("the popup gone", lambda: not visible_windows(self.popup_title))
        self.assertEqual(len(self.sandbox.opened()), opened)
        self.assertEqual(len(visible_windows()), 1)

    @unittest.skipIf(ON_WAYLAND, NO_USER_KEYS)
    def test_one_sign_in_popup_at_a_time_titled_with_its_host_without_the_clients_script(self):
        self.press("#signin-popup-manual")
        popup = wait_for("the popup", lambda: visible_windows(self.popup_title), timeout=30)
        self.assertEqual(len(popup), 1)
        self.press("#signin-popup-manual")
        wait_for("the second request", lambda: len(self.opened_beacons("signin-popup-manual")) >= 2)
        time.sleep(1.5)
        self.assertEqual(visible_windows(self.popup_title), popup)
        self.assertIn("new window refused: the sign-in popup is open already",
                      self.client.stderr())
        seen = wait_for("the provider's page looking around", lambda: self.provider_saw("/__seen"))
        # No page script, no channel to the client, and the opener kept for postMessage.
        self.assertEqual(seen[0]["query"], "client=null&channel=false&opener=true")
        request_close(popup[0])
        wait_for("the popup closed", lambda: not visible_windows(self.popup_title))
        self.assertEqual(len(visible_windows()), 1)

    @unittest.skipIf(ON_WAYLAND, NO_USER_KEYS)
    def test_a_link_or_a_script_to_a_listed_provider_signs_in_within_the_window(self):
        # The page script hands a link to the client; a script's navigation meets the rules.
        for element, logged in (("#signin-page", "link loaded in the window: " + self.provider),
                                ("#signin-script", "a sign-in step through a provider")):
            approvals = len(self.provider_saw("/approve", "mode=page"))
            loads = len(self.site_saw("/__windows"))
            opened = len(self.sandbox.opened())
            self.press(element)
            wait_for("the provider's answer", lambda: len(
                self.provider_saw("/approve", "mode=page")) > approvals, timeout=30)
            wait_for("back on the site, signed in",
                     lambda: [r for r in self.site_saw("/__windows")[loads:] if r["signedIn"]])
            self.current_page()
            self.assertEqual(len(self.sandbox.opened()), opened, element)
            self.assertIn(logged, self.client.stderr())


def window_size(window):
    result = subprocess.run(["xdotool", "getwindowgeometry", str(window)],
                            capture_output=True, text=True)
    for line in result.stdout.splitlines():
        words = line.split()
        if words and words[0] == "Geometry:":
            return tuple(int(n) for n in words[1].split("x"))
    return None


class SecondWindowSize(ClientCase):
    """A second window of the site keeps the size the user gave it over a restart, apart
    from the main window's."""

    site_path = "/__windows?end="

    def open_second_window(self):
        client = self.start_client()
        main = wait_for("the main window", visible_windows)[0]
        self.site.wait_report("the page, decorated", lambda r: r["path"].startswith("/__windows")
                              and r.get("dataClient") == "desktop", timeout=30)
        clicks = len(self.site.requests())
        self.site.click("focus #open-site")
        wait_for("the button focused", lambda: [r for r in self.site.requests()[clicks:]
                                                if r["path"] == "/__clicked"])
        press_key(main, "Return")
        second = wait_for("the second window", lambda: visible_windows("Windows · KestraVane"))
        return client, main, second[0]

    @unittest.skipIf(ON_WAYLAND, NO_USER_KEYS)
    def test_its_size_comes_back_after_a_restart(self):
        client, main, second = self.open_second_window()
        main_size = window_size(main)
        subprocess.run(["xdotool", "windowsize", "--sync", str(second), "700", "620"], check=True,
                       timeout=10)
        wait_for("the second window at 700x620", lambda: window_size(second) == (700, 620))
        request_close(second)
        wait_for("the second window gone", lambda: not visible_windows("Windows · KestraVane"))
        client.menu.click("Quit KestraVane")
        self.assertEqual(client.wait_exit(), 0)

        _, main, second = self.open_second_window()
        self.assertEqual(wait_for("the size it had", lambda: window_size(second)), (700, 620))
        self.assertEqual(window_size(main), main_size)


if __name__ == "__main__":
    run_tests()
