"""Three web hosts on loopback that record every request: the site, another origin and a
third host. Each answers its own fixture pages (given as text with {site}, {other} and {third}
in place of the hosts' addresses), redirects anywhere on request, and a password challenge."""

import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

PLAIN_PAGE = b"<!doctype html><title>page</title><p>a page</p>"

CHALLENGE_BODY = b"<!doctype html><title>401</title><p>no password given"


class _Host:
    def __init__(self, hosts, name):
        self.name = name
        self.log = []
        self.lock = threading.Lock()
        handler = _handler(hosts, self)
        self.server = ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.server.daemon_threads = True
        self.base = f"http://127.0.0.1:{self.server.server_address[1]}"
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)

    def requests(self, path=None):
        with self.lock:
            return [r for r in self.log if path is None or r["path"] == path]


def _handler(hosts, host):
    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, format, *args):
            pass

        def _answer(self, status, body=b"", headers=()):
            self.send_response(status)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Cache-Control", "no-store")
            for name, value in headers:
                self.send_header(name, value)
            self.end_headers()
            if self.command != "HEAD":
                self.wfile.write(body)

        def _serve(self):
            parts = urllib.parse.urlsplit(self.path)
            length = int(self.headers.get("Content-Length") or 0)
            body = self.rfile.read(length).decode("utf-8", "replace") if length else ""
            with host.lock:
                host.log.append({"method": self.command, "path": parts.path,
                                 "query": parts.query, "body": body})
            params = urllib.parse.parse_qs(parts.query)
            if parts.path == "/redirect":
                time.sleep(float(params.get("delay", ["0"])[0]))
                self._answer(int(params.get("code", ["302"])[0]), b"",
                             [("Location", params["to"][0])])
            elif parts.path == "/401":
                self._answer(401, CHALLENGE_BODY, [("WWW-Authenticate", 'Basic realm="test"')])
            elif parts.path.startswith("/page/"):
                page = hosts.pages.get((host.name, parts.path[len("/page/"):]))
                if page is None:
                    self._answer(404, b"no such page")
                else:
                    self._answer(200, hosts.fill(page).encode())
            else:
                self._answer(200, PLAIN_PAGE)

        do_GET = do_POST = do_HEAD = _serve

    return Handler


class RecordingHosts:
    """site, other and third: each a host with .base, .requests(path=None). pages maps
    (host name, page name) to the page's text, served at /page/<name>."""

    def __init__(self, pages):
        self.pages = pages
        self.site = _Host(self, "site")
        self.other = _Host(self, "other")
        self.third = _Host(self, "third")
        for host in (self.site, self.other, self.third):
            host.thread.start()

    def fill(self, text):
        """text with {site}, {other} and {third} replaced by the hosts' addresses."""
        for host in (self.site, self.other, self.third):
            text = text.replace("{" + host.name + "}", host.base)
        return text

    def stop(self):
        for host in (self.site, self.other, self.third):
            host.server.shutdown()
            host.server.server_close()
