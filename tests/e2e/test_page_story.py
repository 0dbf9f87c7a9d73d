"""The main frame's story against pages that try to blur it: requests of other frames to the
address the main frame loads, a frame pointed at the site during an off-site load, a provider
link that redirects off the sign-in list, a client without its request guard, and a frame in
the sign-in popup asking for a password. Three recording hosts: the site, another origin and
a third host."""

import os
import shutil
import time
import unittest
from unittest import mock

import harness
from client_case import ClientCase
from harness import APP_ID, NO_USER_KEYS, ON_WAYLAND, press_key, run_tests, visible_windows, wait_for
from recording_hosts import RecordingHosts

# Waits for the client's page script on the page, then focuses the element with id "go" and
# says it is ready for the user's key.
READY = """<script>
(function wait() {
  if (document.documentElement.getAttribute("data-client") !== "desktop")
    return setTimeout(wait, 100);
  document.getElementById("go").focus();
  new Image().src = "/ready";
})();
</script>"""

PAGES = {
    # The site sends the window to the other origin through a redirect of its own.
    ("site", "to-other"): """<script>
location.href = "{site}/redirect?to={other}/page/posts-on";
</script>""",
    # An off-site page posts a form through its own redirect to the third host, points a frame
    # at the site and sends a beacon to the address the main frame is loading.
    ("other", "posts-on"): """<form id="form" method="post"
      action="{other}/redirect?code=307&delay=1.5&to={third}/page/landing">
  <input name="secret" value="s3cret"></form>
<script>
var form = document.getElementById("form");
form.submit();
var frame = document.createElement("iframe");
frame.src = "{site}/framed";
document.body.appendChild(frame);
setTimeout(function () { navigator.sendBeacon(form.action, "beacon"); }, 300);
</script>""",
    ("third", "landing"): """<title>landing</title><img src="/shown">""",
    # A link to a provider on the sign-in list that redirects to the third host, off the list.
    ("site", "provider-link"): """<a id="go" href="{other}/redirect?to={third}/page/landing">
  sign in</a>""" + READY,
    # A page of the site that leaves for the other origin by script: a form, then an address.
    ("site", "leaves"): """<form id="form" method="post" action="{other}/landing">
  <input name="secret" value="s3cret"></form>
<script>
document.getElementById("form").submit();
setTimeout(function () { location.href = "{other}/visited"; }, 1500);
setTimeout(function () { new Image().src = "/tried"; }, 3000);
</script>""",
    # A sign-in popup of the other origin, with a frame of the third host that asks for a
    # password.
    ("site", "opens-popup"): """<button id="go"
  onclick="window.open('{other}/page/popup', 'signin', 'width=500,height=600')">sign in</button>
""" + READY,
    ("other", "popup"): """<title>popup</title><iframe src="{third}/401"></iframe>""",
}


class PageStory(ClientCase):
    """A client of its own in each test, on the recording site."""

    def setUp(self):
        super().setUp()
        self.hosts = RecordingHosts(PAGES)
        self.addCleanup(self.hosts.stop)

    def start_on(self, page, **options):
        # The window adds "/" to the site address: "end" takes it.
        return self.start_client(url=self.hosts.site.base + "/page/" + page + "?end=", **options)

    def list_provider(self, host):
        config = os.path.join(self.sandbox.env["XDG_CONFIG_HOME"], APP_ID)
        os.makedirs(config, exist_ok=True)
        port = host.base.rsplit(":", 1)[1]
        with open(os.path.join(config, "settings.ini"), "w") as f:
            f.write(f"[Settings]\nsignInHosts=127.0.0.1:{port}\n")

    def press_go(self):
        wait_for("the page ready", lambda: self.hosts.site.requests("/ready"), timeout=30)
        press_key(wait_for("the window", visible_windows)[0], "Return")

    def test_an_off_site_page_cannot_send_a_form_on_to_a_third_host(self):
        self.start_on("to-other")
        third = self.hosts.third
        wait_for("the redirect to the third host answered", lambda: [
            r for r in self.hosts.other.requests("/redirect") if r["method"] == "POST"],
            timeout=30)
        wait_for("the site's frame loaded", lambda: self.hosts.site.requests("/framed"))
        time.sleep(3)  # room for the redirect, the body and the page that must not follow
        self.assertFalse([r for r in third.requests() if "s3cret" in r["body"]])
        self.assertFalse(third.requests("/shown"))

    @unittest.skipIf(ON_WAYLAND, NO_USER_KEYS)
    def test_a_provider_link_that_redirects_off_the_list_goes_to_the_browser(self):
        self.list_provider(self.hosts.other)
        self.start_on("provider-link")
        self.press_go()
        landing = self.hosts.third.base + "/page/landing"
        wait_for("the browser asked", lambda: [landing] in self.sandbox.opened(), timeout=30)
        time.sleep(1)  # room for a second open that should not happen
        self.assertEqual(self.sandbox.opened(), [[landing]])
        self.assertTrue(self.hosts.other.requests("/redirect"))
        self.assertFalse(self.hosts.third.requests("/page/landing"))

    def test_without_its_request_guard_the_window_keeps_its_rules_and_warns_once(self):
        # A broken install: the program without the folder of its web-process module.
        program = os.path.join(self.sandbox.root, "broken", "bin", "kestravane")
        os.makedirs(os.path.dirname(program))
        shutil.copy(harness.Paths.binary, program)
        with mock.patch.object(harness.Paths, "binary", program):
            client = self.start_on("leaves")
        wait_for("the page done trying", lambda: self.hosts.site.requests("/tried"), timeout=30)
        time.sleep(1)
        self.assertEqual(self.hosts.other.requests(), [])
        warnings = [line for line in client.stderr().splitlines()
                    if line.startswith("time=") and "level=WARN" in line]
        self.assertEqual(len(warnings), 1, warnings)
        self.assertIn('msg="request guard missing"', warnings[0])

    @unittest.skipIf(ON_WAYLAND, NO_USER_KEYS)
    def test_a_frame_in_the_sign_in_popup_gets_no_password_dialog(self):
        client = self.start_on("opens-popup", env={"KESTRAVANE_DEBUG": "1"})
        self.press_go()
        wait_for("the popup's frame challenged", lambda: self.hosts.third.requests("/401"),
                 timeout=30)
        # Cancelled, the challenge shows its own body, which asks for one more address.
        # The engine's dialog draws inside the view, where the test cannot see it: the
        # client's own word that it cancelled the challenge stands for it.
        wait_for("the challenge cancelled", lambda: "password request cancelled: not the "
                 "sign-in popup's own load (from " + self.hosts.third.base + ")"
                 in client.stderr(), timeout=10)


if __name__ == "__main__":
    run_tests()
