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
import urllib.parse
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

    def test_the_stand_in_provider_signs_in_once_per_code_and_only_back_to_the_site(self):
        site = DemoSite()
        self.addCleanup(site.stop)
        provider = fetch(site.base + "/__provider")[1]["base"]
        jar = http.cookiejar.CookieJar()
        browser = urllib.request.build_opener(urllib.request.HTTPCookieProcessor(jar))
        # The way without a popup: the provider sends the browser back with a code.
        with browser.open(provider + "/approve?mode=page&next=/__windows%3Fx%3D1", timeout=5) as r:
            self.assertEqual(r.url, site.base + "/__windows?x=1")
            self.assertIn(b'data-signed-in="yes"', r.read())
        back = next(r for r in site.requests() if r["path"] == "/signin/demoid")
        code = urllib.parse.parse_qs(back["query"])["code"][0]
        cases = [
            # (code, next, status, where it ends)
            (code, "/account", 403, None),  # a code is good once
            ("made-up", "/account", 403, None),
            ("new", "//evil.test/", 200, "/account"),
            ("new", "https://evil.test/", 200, "/account"),
            ("new", "/macro", 200, "/macro"),
        ]
        for given, next_path, status, end in cases:
            if given == "new":  # a fresh code, as the popup's answer page carries it
                answer = fetch(provider + "/approve?mode=popup")[1].decode()
                given = answer.split('decodeURIComponent("')[1].split('")')[0]
            query = urllib.parse.urlencode({"code": given, "next": next_path})
            try:
                with browser.open(site.base + "/signin/demoid?" + query, timeout=5) as r:
                    self.assertEqual((r.status, r.url), (status, site.base + end), next_path)
            except urllib.error.HTTPError as error:
                self.assertEqual(error.code, status, next_path)

    def test_static_files_are_only_those_that_ship(self):
        site = DemoSite()
        self.addCleanup(site.stop)
        for path, status in (("/static/harness.js", 200), ("/static/site.css", 200),
                             ("/static/..%2fserver.py", 404), ("/static/../server.py", 404),
                             ("/tv/init.mp4", 200), ("/tv/seg-0.m4s", 200),
                             ("/tv/clip.json", 404), ("/tv/..%2fserver.py", 404)):
            with self.subTest(path=path):
                self.assertEqual(fetch(site.base + path)[0], status)


class LiveDeskTest(unittest.TestCase):
    """The live desk: a steady stream of messages and ticks, and its three sections."""

    @classmethod
    def setUpClass(cls):
        sys.path.insert(0, os.path.dirname(os.path.abspath(Paths.demo_server)))
        import feed
        cls.feed = feed

    def test_every_second_carries_the_rate_and_items_follow_on(self):
        feed = self.feed
        for rate in (0, 1, 7, 20, 50, 2000):
            with self.subTest(rate=rate):
                per = feed.BATCHES_PER_SECOND
                for second in (0, 3):
                    batches = range(second * per, (second + 1) * per)
                    self.assertEqual(sum(feed.due(k, rate) for k in batches), rate)
                ids = [m[0] for k in range(3 * per) for m in feed.batch(k, rate, 0)["m"]]
                self.assertEqual(ids, list(range(3 * rate)))

    def test_rates_from_the_query(self):
        cases = [
            # (values, expected)
            (["35"], 35), (["0"], 0), (["2000"], 2000),
            (None, 20), ([], 20), (["x"], 20), (["-1"], 20), (["2001"], 20), (["1e9"], 20),
        ]
        for values, expected in cases:
            with self.subTest(values=values):
                self.assertEqual(self.feed.parse_rate(values, 20), expected)

    def test_sections_follow_the_markup_contract_and_lead_round(self):
        site = DemoSite()
        self.addCleanup(site.stop)
        nexts = {}
        for path in ("/live", "/live/markets", "/live/news"):
            with self.subTest(path=path):
                status, body = fetch(site.base + path + "?messages=5&ticks=bad&every=9")
                self.assertEqual(status, 200)
                for needle in (b'class="pf-foot"', b'class="kv-dl"', b'id="feed"',
                               b'data-messages="5"', b'data-ticks="50"', b'data-every="9"',
                               b'src="/static/live.js"'):
                    self.assertIn(needle, body)
                nexts[path] = body.split(b'data-next="', 1)[1].split(b"?", 1)[0].decode()
        self.assertEqual(nexts, {"/live": "/live/markets", "/live/markets": "/live/news",
                                 "/live/news": "/live"})
        self.assertEqual(fetch(site.base + "/static/live.js")[0], 200)

    def test_stream_sends_the_batches_due_as_events(self):
        site = DemoSite()
        self.addCleanup(site.stop)
        with urllib.request.urlopen(site.base + "/live/stream?messages=40&ticks=20",
                                    timeout=5) as stream:
            self.assertEqual(stream.headers.get_content_type(), "text/event-stream")
            events = []
            while len(events) < 3:
                line = stream.readline().decode()
                if line.startswith("data: "):
                    events.append(json.loads(line[len("data: "):]))
        first = events[0]["m"][0][0]
        for i, event in enumerate(events):
            self.assertEqual([m[0] for m in event["m"]], [first + 2 * i, first + 2 * i + 1])
            self.assertEqual(len(event["t"]), 1)
            name, price = event["t"][0]
            self.assertIn(name, dict(self.feed.INSTRUMENTS))
            self.assertGreater(price, 0)

    def test_home_option_sends_the_root_to_the_live_desk(self):
        site = DemoSite("--home", "/live?messages=3")
        self.addCleanup(site.stop)
        status, body = fetch(site.base + "/")
        self.assertEqual(status, 200)
        self.assertIn(b'data-messages="3"', body)
        self.assertEqual([r["path"] for r in site.requests()][:2], ["/", "/live"])

    def test_page_sizes_reported_by_the_page_are_kept(self):
        site = DemoSite()
        self.addCleanup(site.stop)
        self.assertEqual(fetch(site.base + "/__feed-stats"), (200, {}))
        stats = {"path": "/live", "messages": 300, "nodes": 1290, "jsHeap": None}
        self.assertEqual(fetch(site.base + "/__feed-stats", json.dumps(stats).encode())[0], 204)
        self.assertEqual(fetch(site.base + "/__feed-stats"), (200, stats))


if __name__ == "__main__":
    Paths.demo_server = sys.argv[1]
    unittest.main(argv=[sys.argv[0], *sys.argv[2:]], verbosity=2)
