"""Leaving the site, tried with the real client: a request the client refuses never reaches
the other host, a script alone opens nothing, a redirect chain that began off the site does
not take the window, and a document that is no web page gives the page back."""

import http.server
import os
import threading
import time
import unittest
import urllib.parse

from client_case import ClientCase
from harness import (NO_USER_KEYS, ON_WAYLAND, Paths, press_key, processes, run_tests,
                     visible_windows, wait_for)


def web_processes(group):
    return [p.pid for p in processes() if p.group == group and p.name.startswith("WebKitWebProces")]


def mount_options(pid, path):
    """The options of the mount at path inside the process's sandbox, or None."""
    try:
        with open(f"/proc/{pid}/mountinfo") as f:
            for line in f:
                fields = line.split()
                if fields[4] == path:
                    return fields[5].split(",")
    except OSError:
        pass
    return None


class Elsewhere:
    """Another host (on "localhost", so another origin than the site's 127.0.0.1) that records
    every request that reaches it: method, path, cookie, body. /bounce answers 302 to the
    address in its query; /page is a page of its own that reports it is still shown; any other
    path is a page that sets a cookie."""

    def __init__(self):
        self.seen = []
        lock = threading.Lock()
        outer = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                self._answer()

            def do_POST(self):
                self._answer()

            def _answer(self):
                length = int(self.headers.get("Content-Length") or 0)
                body = self.rfile.read(length).decode(errors="replace") if length else ""
                path, _, query = self.path.partition("?")
                with lock:
                    outer.seen.append({"method": self.command, "path": path, "query": query,
                                       "cookie": self.headers.get("Cookie"), "body": body})
                if path == "/bounce":
                    to = urllib.parse.parse_qs(query).get("to", [""])[0]
                    self.send_response(302)
                    self.send_header("Location", to)
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return
                if path == "/page":
                    page = outer.page_html(query)
                else:
                    page = b"<!doctype html><p>elsewhere</p>"
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.send_header("Set-Cookie", "visitor=1; Path=/")
                self.send_header("Content-Length", str(len(page)))
                self.end_headers()
                self.wfile.write(page)

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.base = f"http://localhost:{self.server.server_address[1]}"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    @staticmethod
    def page_html(query):
        """A page that goes to "next" by script after a moment, then reports every 300 ms."""
        to = urllib.parse.parse_qs(query).get("next", [""])[0]
        return ("""<!doctype html><title>KestraVane</title><p>provider</p><script>
var id = Math.random().toString(36).slice(2);
setTimeout(function () { location.href = %s; }, 500);
setInterval(function () { fetch("/alive?" + id); }, 300);
</script>""" % repr(to)).encode()

    def requests(self, path=None):
        return [r for r in list(self.seen) if path is None or r["path"] == path]

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


class LeavingTheSite(ClientCase):
    """A probe page of the site whose ways out lead to another host."""

    shared_client = True
    client_env = {"KESTRAVANE_DEBUG": "1"}

    @classmethod
    def prepare(cls):
        cls.elsewhere = Elsewhere()
        cls.addClassCleanup(cls.elsewhere.stop)
        cls.away = cls.elsewhere.base + "/landing?token=secret"
        # The window adds "/" to the site address: "end" takes it.
        cls.site_path = "/__probe?" + urllib.parse.urlencode({"to": cls.away}) + "&end="

    def shown(self):
        """The probe document the window shows now, decorated."""
        return self.site.wait_report(
            "the probe page, decorated",
            lambda r: r["path"].startswith("/__probe") and r.get("dataClient") == "desktop",
            timeout=30)["documentId"]

    def still_on(self, document):
        seq = self.site.report()["seq"]
        after = self.site.wait_report("two reports later", lambda r: r["seq"] >= seq + 2)
        self.assertEqual(after["documentId"], document)

    def test_a_script_leaving_without_the_user_opens_nothing_and_sends_nothing(self):
        document = self.shown()
        before = len(self.sandbox.opened())
        self.site.click("#go")
        wait_for("the script's navigation", lambda: "off the site without a user action"
                 in self.client.stderr())
        self.still_on(document)
        self.assertEqual(self.sandbox.opened()[before:], [])
        self.assertEqual(self.elsewhere.requests("/landing"), [])
        # The debug line names the other origin and never its query.
        debug = [line for line in self.client.stderr().splitlines() if "kv-web-" in line]
        self.assertIn(f"navigation to {self.elsewhere.base} refused", "\n".join(debug))
        self.assertNotIn("secret", "\n".join(debug))

    def test_a_form_posted_elsewhere_never_leaves_the_client(self):
        document = self.shown()
        self.site.click("#post")
        wait_for("the form's navigation", lambda: "a form sent off the site"
                 in self.client.stderr())
        self.still_on(document)
        time.sleep(1)  # room for a request that should not come
        self.assertEqual(self.elsewhere.requests("/landing"), [])

    @unittest.skipIf(ON_WAYLAND, NO_USER_KEYS)
    def test_the_users_key_hands_the_address_to_the_browser_before_anything_is_fetched(self):
        document = self.shown()
        before = len(self.sandbox.opened())
        self.site.click("focus #go")
        wait_for("the button focused", lambda: self.site.clicked("focus #go"))
        press_key(wait_for("the window", visible_windows)[0], "Return")
        opened = wait_for("the URL opener", lambda: self.sandbox.opened()[before:])
        self.assertEqual(opened, [[self.away]])
        self.still_on(document)
        self.assertEqual(self.elsewhere.requests("/landing"), [])

    def test_the_request_guard_runs_in_the_sandbox_read_only(self):
        # The build tree's extension folder (see cmake/web_extension_folder.hpp.in).
        folder = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(
            os.path.abspath(Paths.binary)))), "web-extension")
        processes = wait_for("a web process", lambda: web_processes(self.client.pid))
        options = [mount_options(pid, folder) for pid in processes]
        self.assertTrue(all(o and "ro" in o for o in options), options)

    def test_a_blank_document_gives_the_site_back(self):
        document = self.shown()
        self.site.click("#blank")
        self.site.wait_report(
            "the probe page again, decorated",
            lambda r: r["path"].startswith("/__probe") and r["documentId"] != document
            and r.get("dataClient") == "desktop", timeout=30)
        self.assertIn("document about: refused", self.client.stderr())


class RedirectChains(ClientCase):
    """The site's start redirects to a provider's page (a chain that began on the site, which
    stays in the window); the provider's page then goes by script to an address of its own that
    redirects to a third host (a chain that began off the site, which must not)."""

    client_env = {"KESTRAVANE_DEBUG": "1"}

    @classmethod
    def setUpClass(cls):
        cls.third = Elsewhere()
        cls.addClassCleanup(cls.third.stop)
        cls.provider = Elsewhere()
        cls.addClassCleanup(cls.provider.stop)
        bounce = cls.provider.base + "/bounce?" + urllib.parse.urlencode(
            {"to": cls.third.base + "/landing"})
        cls.site_options = ("--home", cls.provider.base + "/page?" + urllib.parse.urlencode(
            {"next": bounce}))
        super().setUpClass()

    def test_only_a_chain_begun_on_the_site_leaves_it(self):
        provider, third = self.provider, self.third
        client = self.start_client()
        wait_for("the provider's bounce", lambda: provider.requests("/bounce"), timeout=30)
        alive = wait_for("the provider's page reporting", lambda: provider.requests("/alive"))
        document = alive[0]["query"]
        count = len(provider.requests("/alive"))
        wait_for("the page still there", lambda: len(provider.requests("/alive")) >= count + 3)
        self.assertEqual({r["query"] for r in provider.requests("/alive")}, {document})
        self.assertEqual(third.requests(), [])
        self.assertEqual(len(provider.requests("/page")), 1)
        self.assertIn("a redirect that began off the site", client.stderr())
        self.assertEqual(self.sandbox.opened(), [])


if __name__ == "__main__":
    run_tests()
