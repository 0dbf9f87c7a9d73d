#!/usr/bin/python3
"""The demo site on its own: the release endpoint the client checks, and the harness the
end-to-end tests read back.

    test_demo_site.py DEMO_SERVER
"""

import http.cookiejar
import json
import os
import sys
import time
import unittest
import urllib.error
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import DemoSite, Paths  # noqa: E402


def fetch(url, data=None):
    """(status, body) of one request; a JSON body as the decoded value."""
    request = urllib.request.Request(url, data=data, method="POST" if data is not None else "GET")
    try:
        with urllib.request.urlopen(request, timeout=5) as response:
            status, body, kind = response.status, response.read(), response.headers.get_content_type()
    except urllib.error.HTTPError as error:
        status, body, kind = error.code, error.read(), error.headers.get_content_type()
    return status, json.loads(body) if kind == "application/json" and body else body


class DemoSiteTest(unittest.TestCase):
    def test_release_endpoint_by_option(self):
        cases = [
            # (options, status, tag or None)
            ((), 200, "v0.37.0"),
            (("--latest", "0.38.1"), 200, "v0.38.1"),
            (("--release-down",), 500, None),
        ]
        for options, status, tag in cases:
            with self.subTest(options=options):
                site = DemoSite(*options)
                self.addCleanup(site.stop)
                got_status, body = fetch(site.base + "/api/v1/release")
                self.assertEqual(got_status, status)
                if tag:
                    self.assertEqual(body["tag"], tag)
                    self.assertEqual(body["version"], tag[1:])
                    self.assertEqual(body["files"], {
                        name: f"{site.base}/downloads/{name}"
                        for name in ("kestravane-linux-amd64.tar.xz", "kestravane-macos.dmg")})

    def test_pages_follow_the_markup_contract(self):
        site = DemoSite()
        self.addCleanup(site.stop)
        for path in ("/", "/?tv=1", "/?subscribe=1", "/macro", "/about", "/downloads"):
            with self.subTest(path=path):
                status, body = fetch(site.base + path)
                self.assertEqual(status, 200)
                self.assertIn(b'class="pf-foot"', body)
                self.assertIn(b'class="kv-dl"', body)
                self.assertIn(b'src="/static/harness.js"', body)
        variants = {path: fetch(site.base + path)[1] for path in ("/", "/?tv=1", "/?subscribe=1")}
        self.assertEqual(len(set(variants.values())), 3)

    def test_harness_logs_requests_and_hands_clicks_to_the_next_report(self):
        site = DemoSite()
        self.addCleanup(site.stop)
        fetch(site.base + "/macro?from=test")
        self.assertEqual(fetch(site.base + "/__click", json.dumps(["#a", "#b"]).encode())[0], 204)
        self.assertEqual(fetch(site.base + "/__report", b'{"path": "/"}'), (200, {"click": ["#a", "#b"]}))
        self.assertEqual(fetch(site.base + "/__report", b'{"path": "/x"}'), (200, {"click": []}))
        self.assertEqual(site.report(), {"path": "/x", "seq": 2})
        self.assertIn({"method": "GET", "path": "/macro", "query": "from=test", "signedIn": False},
                      site.requests())
        self.assertEqual(fetch(site.base + "/__click", b'{"not": "a list"}')[0], 400)

    def test_sign_in_sets_a_day_long_cookie_that_the_account_page_reads(self):
        site = DemoSite()
        self.addCleanup(site.stop)
        jar = http.cookiejar.CookieJar()
        browser = urllib.request.build_opener(urllib.request.HTTPCookieProcessor(jar))

        def account():
            with browser.open(site.base + "/account", timeout=5) as response:
                return response.read()

        self.assertIn(b'data-signed-in="no"', account())
        with browser.open(site.base + "/signin", timeout=5) as response:
            self.assertEqual(response.url, site.base + "/account")
            self.assertIn(b'data-signed-in="yes"', response.read())
        cookie = next(c for c in jar if c.name == "kv_session")
        self.assertAlmostEqual(cookie.expires - time.time(), 86400, delta=60)
        visits = [r["signedIn"] for r in site.requests() if r["path"] == "/account"]
        self.assertEqual(visits, [False, True])
        browser.open(site.base + "/signout", timeout=5).close()
        self.assertIn(b'data-signed-in="no"', account())

    def test_static_files_are_only_those_that_ship(self):
        site = DemoSite()
        self.addCleanup(site.stop)
        for path, status in (("/static/harness.js", 200), ("/static/site.css", 200),
                             ("/static/..%2fserver.py", 404), ("/static/../server.py", 404)):
            with self.subTest(path=path):
                self.assertEqual(fetch(site.base + path)[0], status)


if __name__ == "__main__":
    Paths.demo_server = sys.argv[1]
    unittest.main(argv=[sys.argv[0], *sys.argv[2:]], verbosity=2)
