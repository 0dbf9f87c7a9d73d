#!/usr/bin/python3
"""The KestraVane demo site: a few pages that follow the site's markup contract, a release
endpoint, and a small harness that lets tests see what the client did to the page.

    /usr/bin/python3 demo/server.py --port 0            # prints http://127.0.0.1:<port>
    /usr/bin/python3 demo/server.py --latest 0.38.0     # release endpoint names 0.38.0
    /usr/bin/python3 demo/server.py --release-down      # release endpoint answers 500
    /usr/bin/python3 demo/server.py --home /live        # "/" sends the browser to /live

A stand-in identity provider, DemoID, runs beside the site on a second free port of 127.0.0.1
(GET /__provider names it). The site's page /__windows signs in with it both ways: a popup
that answers the opener with postMessage, and a link that leaves for the provider, which sends
the browser back to /signin/demoid. The provider's popup moves from 127.0.0.1 to "localhost"
on the way, as a provider moves between its own hosts.

Account pages: /signin sets a session cookie for a day (Max-Age) and goes to /account, which
says whether the request came signed in; /signout ends the session.

Harness endpoints (all under /__):
    GET  /__requests   every request so far: [{"method", "path", "query", "signedIn"}, ...]
    POST /__report     the page's footer state, sent once a second by static/harness.js
    GET  /__reports    the latest report ({} before the first)
    GET  /__loaded     beacon sent by the page's load event
    GET  /__clicked    beacon sent as the page clicks a queued selector
    GET  /__stress/    a page whose button posts a flood of messages to the client
    GET  /__stress-done  beacon sent once the flood is posted, with its counts
    GET  /__alerts     a page whose buttons post notifications and set the title's count
    GET  /__alerts-frame  the same page's frame of another origin (http://localhost:<port>)
    GET  /__alert-event  beacon of what became of the notifications (click, close, ...)
    GET  /__windows    a page that opens new windows (?to= an off-site address) and signs in
    GET  /__opened     beacon sent as that page calls window.open, with what it returned
    GET  /__provider   {"base": the provider's address}; the provider has its own /__requests
    GET  /__content    a page that saves files: a download link, a script's burst, an away trip
    GET  /__redirect   302 to the path in "to" on this server (a redirect chain's first step)
    POST /__feed-stats   the live page's size (messages, nodes, JS heap), every 10 s
    GET  /__feed-stats   the latest of those ({} before the first)
    POST /__media      the Live TV player's state (time, size, sound, errors), every second
    GET  /__media      the latest of those ({} before the first)
    POST /__click      queue CSS selectors (JSON list) for the page to click on its next report

The live desk (/live, /live/markets, /live/news; ?messages=N&ticks=N per second, every=S
seconds per section) streams from /live/stream as server-sent events.

Live TV (/?tv=1) plays the clip in tv/ (made by scripts/make-tv-clip: a fragmented-MP4 init
segment and media segments, served from /tv/) through Media Source Extensions, looped. Its
sound meter routes the sound through Web Audio, which keeps the engine from offering the player
to the desktop's media controls; --no-level-meter leaves it out, as a real site's player is.
"""

import argparse
import http.cookies
import http.server
import json
import os
import secrets
import socket
import sys
import threading
import time
import urllib.parse

import feed
import pages

STATIC_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "static")
STATIC_TYPES = {".css": "text/css; charset=utf-8", ".js": "text/javascript; charset=utf-8"}
TV_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tv")
TV_TYPES = {".mp4": "video/mp4", ".m4s": "video/iso.segment"}
MAX_BODY = 64 * 1024
SESSION_COOKIE = "kv_session"
SESSION_MAX_AGE = 86400


class Harness:
    """What tests read back: the request log, the latest page report, queued clicks."""

    def __init__(self):
        self._lock = threading.Lock()
        self._requests = []
        self._report = {}
        self._report_seq = 0
        self._clicks = []
        self._sessions = set()
        self._codes = set()
        self._feed_stats = {}
        self._media = {}

    def store_media(self, state):
        with self._lock:
            self._media = dict(state)

    def media(self):
        with self._lock:
            return dict(self._media)

    def store_feed_stats(self, stats):
        with self._lock:
            self._feed_stats = dict(stats)

    def feed_stats(self):
        with self._lock:
            return dict(self._feed_stats)

    def new_session(self):
        token = secrets.token_hex(16)
        with self._lock:
            self._sessions.add(token)
        return token

    def end_session(self, token):
        with self._lock:
            self._sessions.discard(token)

    def is_session(self, token):
        with self._lock:
            return token in self._sessions

    def new_code(self):
        """A one-time sign-in code the provider hands out and the site takes."""
        code = secrets.token_hex(8)
        with self._lock:
            self._codes.add(code)
        return code

    def take_code(self, code):
        with self._lock:
            if code not in self._codes:
                return False
            self._codes.discard(code)
            return True

    def log_request(self, method, path, query, signed_in=False):
        with self._lock:
            self._requests.append(
                {"method": method, "path": path, "query": query, "signedIn": signed_in})

    def requests(self):
        with self._lock:
            return list(self._requests)

    def store_report(self, report):
        with self._lock:
            self._report_seq += 1
            self._report = dict(report, seq=self._report_seq)
            # Clicks go out one batch per report, so each batch meets a page that has
            # reported, and so has been seen in its current state.
            clicks, self._clicks = self._clicks, []
            return clicks

    def report(self):
        with self._lock:
            return dict(self._report)

    def queue_clicks(self, selectors):
        with self._lock:
            self._clicks.extend(selectors)


class Site:
    """The site's settings, fixed at start."""

    def __init__(self, latest, release_down, quiet=False, home=None, level_meter=True):
        self.latest = latest
        self.level_meter = level_meter
        self.home = home
        self.release_down = release_down
        self.quiet = quiet
        self.started = time.monotonic()  # the feed runs on from here, across page loads
        self.base = ""  # the site's own address, once it listens
        self.provider = ""  # the stand-in identity provider's address, once it listens

    def release(self, base):
        files = {
            name: f"{base}/downloads/{name}"
            for name in ("kestravane-linux-amd64.tar.xz", "kestravane-macos.dmg")
        }
        return {"version": self.latest, "tag": "v" + self.latest, "files": files}


def make_handler(site, harness):
    class Handler(http.server.BaseHTTPRequestHandler):
        server_version = "KestraVaneDemo/1"
        protocol_version = "HTTP/1.1"

        def log_message(self, format, *args):  # quiet: the harness keeps the log
            pass

        def _session(self):
            cookies = http.cookies.SimpleCookie()
            try:
                cookies.load(self.headers.get("Cookie") or "")
            except http.cookies.CookieError:
                return None
            morsel = cookies.get(SESSION_COOKIE)
            return morsel.value if morsel and harness.is_session(morsel.value) else None

        def _split(self):
            parts = urllib.parse.urlsplit(self.path)
            harness.log_request(self.command, parts.path, parts.query, self._session() is not None)
            return parts.path, parts.query

        def _redirect(self, location, cookie):
            self.send_response(303)
            self.send_header("Location", location)
            self.send_header("Set-Cookie", cookie)
            self.send_header("Content-Length", "0")
            self.send_header("Cache-Control", "no-store")
            self.end_headers()

        def _base(self):
            host, port = self.server.server_address[:2]
            return f"http://{host}:{port}"

        def _send(self, status, body, content_type, extra_headers=()):
            data = body if isinstance(body, bytes) else body.encode("utf-8")
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(data)))
            self.send_header("Cache-Control", "no-store")
            for name, value in extra_headers:
                self.send_header(name, value)
            self.end_headers()
            if self.command != "HEAD":
                self.wfile.write(data)

        def _send_json(self, value, status=200):
            self._send(status, json.dumps(value), "application/json")

        def _read_json(self):
            length = int(self.headers.get("Content-Length") or 0)
            if length < 0 or length > MAX_BODY:
                return None
            try:
                return json.loads(self.rfile.read(length) or b"null")
            except ValueError:
                return None

        def do_HEAD(self):
            self.do_GET()

        def do_GET(self):
            path, query = self._split()
            params = urllib.parse.parse_qs(query)
            port = self.server.server_address[1]
            if path == "/" and site.home:
                self._send(302, b"", "text/plain", [("Location", site.home)])
            elif path == "/":
                self._send(200, pages.home(params, port, site.level_meter), pages.HTML)
            elif path == "/macro":
                self._send(200, pages.macro(), pages.HTML)
            elif path == "/signin":
                token = harness.new_session()
                self._redirect("/account", f"{SESSION_COOKIE}={token}; Max-Age={SESSION_MAX_AGE}; "
                               "Path=/; HttpOnly; SameSite=Lax")
            elif path == "/signin/demoid":
                self._demoid_signin(params)
            elif path == "/signout":
                if self._session():
                    harness.end_session(self._session())
                self._redirect("/account", f"{SESSION_COOKIE}=; Max-Age=0; Path=/")
            elif path == "/account":
                self._send(200, pages.account(self._session() is not None), pages.HTML)
            elif path == "/about":
                self._send(200, pages.about(), pages.HTML)
            elif path == "/downloads":
                self._send(200, pages.downloads(site.latest), pages.HTML)
            elif path.startswith("/downloads/"):
                self._send(200, "The demo site carries no installers.\n", "text/plain")
            elif path == "/api/v1/release":
                if site.release_down:
                    self._send_json({"error": "release service unavailable"}, status=500)
                else:
                    self._send_json(site.release(self._base()))
            elif path in dict(feed.SECTIONS):
                self._send(200, pages.live(path, params), pages.HTML)
            elif path == "/live/stream":
                self._stream(params)
            elif path == "/__feed-stats":
                self._send_json(harness.feed_stats())
            elif path.startswith("/static/"):
                self._static(path[len("/static/"):])
            elif path.startswith("/tv/"):
                self._tv(path[len("/tv/"):])
            elif path == "/__media":
                self._send_json(harness.media())
            elif path == "/__requests":
                self._send_json(harness.requests())
            elif path == "/__reports":
                self._send_json(harness.report())
            elif path in ("/__stress", "/__stress/"):
                self._send(200, pages.stress(), pages.HTML)
            elif path in ("/__alerts", "/__alerts/"):
                # The frame comes from "localhost": another origin on the same server.
                self._send(200, pages.alerts(f"http://localhost:{port}"), pages.HTML)
            elif path == "/__alerts-frame":
                self._send(200, pages.alerts_frame(), pages.HTML)
            elif path in ("/__probe", "/__probe/"):
                self._send(200, pages.probe(params.get("to", [""])[0],
                                            params.get("frame", [""])[0]), pages.HTML)
            elif path in ("/__windows", "/__windows/"):
                self._send(200, pages.windows(params.get("to", [""])[0], site.provider,
                                              self._session() is not None, self.path),
                           pages.HTML)
            elif path == "/__provider":
                self._send_json({"base": site.provider})
            elif path in ("/__content", "/__content/"):
                self._send(200, pages.content(params.get("other", [""])[0]), pages.HTML)
            elif path == "/__redirect":
                # Within this server only: a path, never another host.
                to = params.get("to", ["/"])[0]
                if not to.startswith("/") or to.startswith("//"):
                    to = "/"
                self._send(302, b"", "text/plain", [("Location", to)])
            elif path == "/__hostile":
                self._send(200, pages.hostile(params.get("download") == ["1"]), pages.HTML)
            elif path == "/__attachment":
                name = params.get("name", ["file.txt"])[0]
                disposition = ("Content-Disposition", 'attachment; filename="%s"' % name.replace('"', ""))
                if params.get("broken") == ["1"]:
                    # Promises more than it sends, then hangs up: the download fails.
                    self.send_response(200)
                    self.send_header("Content-Type", "text/plain")
                    self.send_header("Content-Length", "100000")
                    self.send_header(*disposition)
                    self.end_headers()
                    self.wfile.write(b"the first few bytes\n")
                    self.wfile.flush()
                    self.close_connection = True
                    self.connection.shutdown(socket.SHUT_RDWR)
                else:
                    self._send(200, f"attachment {name}\n", "text/plain", [disposition])
            elif path in ("/__loaded", "/__clicked", "/__stress-done", "/__alert-event",
                          "/__hostile-done", "/__permission", "/__opened", "/__burst-done"):
                self._send(204, b"", "text/plain")
            else:
                self._send(404, pages.not_found(), pages.HTML)

        def do_POST(self):
            path, _ = self._split()
            body = self._read_json()
            if path == "/__report" and isinstance(body, dict):
                self._send_json({"click": harness.store_report(body)})
            elif path == "/__feed-stats" and isinstance(body, dict):
                harness.store_feed_stats(body)
                self._send(204, b"", "text/plain")
            elif path == "/__media" and isinstance(body, dict):
                harness.store_media(body)
                self._send(204, b"", "text/plain")
            elif path == "/__click" and isinstance(body, list) and all(
                isinstance(s, str) for s in body
            ):
                harness.queue_clicks(body)
                self._send(204, b"", "text/plain")
            else:
                self._send(400, "bad request\n", "text/plain")

        def _demoid_signin(self, params):
            """The provider's code, good once, signs the browser in; then back to the page
            that asked (a path of the site only)."""
            code = params.get("code", [""])[0]
            if not harness.take_code(code):
                self._send(403, "unknown sign-in code\n", "text/plain")
                return
            back = params.get("next", ["/account"])[0]
            if not back.startswith("/") or back.startswith("//") or "\\" in back:
                back = "/account"
            token = harness.new_session()
            self._redirect(back, f"{SESSION_COOKIE}={token}; Max-Age={SESSION_MAX_AGE}; "
                           "Path=/; HttpOnly; SameSite=Lax")

        def _stream(self, params):
            """Server-sent events, one batch of the feed every 1/BATCHES_PER_SECOND s, until
            the page goes away."""
            messages = feed.parse_rate(params.get("messages"), feed.DEFAULT_MESSAGES)
            ticks = feed.parse_rate(params.get("ticks"), feed.DEFAULT_TICKS)
            self.close_connection = True
            self.send_response(200)
            self.send_header("Content-Type", "text/event-stream")
            self.send_header("Cache-Control", "no-store")
            self.send_header("Connection", "close")
            self.end_headers()
            if self.command == "HEAD":
                return
            period = 1.0 / feed.BATCHES_PER_SECOND
            k = int((time.monotonic() - site.started) / period)
            try:
                while True:
                    # Due times follow the site's clock, so a slow write never shifts the rate.
                    delay = site.started + k * period - time.monotonic()
                    if delay > 0:
                        time.sleep(delay)
                    data = json.dumps(feed.batch(k, messages, ticks), separators=(",", ":"))
                    self.wfile.write(f"data: {data}\n\n".encode("utf-8"))
                    self.wfile.flush()
                    k += 1
            except (BrokenPipeError, ConnectionResetError, OSError):
                pass  # the page moved on

        def _static(self, name):
            # Only the plain file names that ship in static/, never a path the request made up.
            if site.quiet and name == "harness.js":
                name = "beacon.js"
            ext = os.path.splitext(name)[1]
            if name not in os.listdir(STATIC_DIR) or ext not in STATIC_TYPES:
                self._send(404, pages.not_found(), pages.HTML)
                return
            with open(os.path.join(STATIC_DIR, name), "rb") as f:
                self._send(200, f.read(), STATIC_TYPES[ext])

        def _tv(self, name):
            # The clip's own segment files only, as for static/.
            ext = os.path.splitext(name)[1]
            if ext not in TV_TYPES or name not in os.listdir(TV_DIR):
                self._send(404, pages.not_found(), pages.HTML)
                return
            with open(os.path.join(TV_DIR, name), "rb") as f:
                self._send(200, f.read(), TV_TYPES[ext])

    return Handler


def make_provider_handler(site, harness, log):
    """DemoID: /authorize starts a sign-in (mode=popup or page; auto=1 approves at once),
    /login asks, /approve answers the site: in the popup through /answer, by postMessage to
    its opener, or by sending the browser back to the site's /signin/demoid."""
    class Handler(http.server.BaseHTTPRequestHandler):
        server_version = "DemoID/1"
        protocol_version = "HTTP/1.1"

        def log_message(self, format, *args):
            pass

        def _send(self, status, body, content_type, extra_headers=()):
            data = body.encode("utf-8")
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(data)))
            self.send_header("Cache-Control", "no-store")
            for name, value in extra_headers:
                self.send_header(name, value)
            self.end_headers()
            if self.command != "HEAD":
                self.wfile.write(data)

        def do_HEAD(self):
            self.do_GET()

        def do_GET(self):
            parts = urllib.parse.urlsplit(self.path)
            host = (self.headers.get("Host") or "").split(":")[0]
            log.log_request(self.command, parts.path, parts.query)
            params = urllib.parse.parse_qs(parts.query)
            mode = "popup" if params.get("mode") == ["popup"] else "page"
            next_path = params.get("next", ["/account"])[0]
            port = self.server.server_address[1]
            if parts.path == "/authorize":
                query = urllib.parse.urlencode(
                    {"mode": mode, "auto": params.get("auto", ["0"])[0], "next": next_path})
                # The popup goes on at another host of the provider's own.
                login = (f"http://localhost:{port}/login?" if mode == "popup" and host != "localhost"
                         else "/login?") + query
                self._send(302, "", "text/plain", [("Location", login)])
            elif parts.path == "/login":
                self._send(200, pages.demoid_login(mode, params.get("auto") == ["1"], next_path),
                           pages.HTML)
            elif parts.path == "/approve":
                code = harness.new_code()
                if mode == "popup":
                    # It answers from its first host again, the origin the site listens to.
                    answer = f"http://127.0.0.1:{port}/answer?" + urllib.parse.urlencode(
                        {"code": code})
                    self._send(302, "", "text/plain", [("Location", answer)])
                else:
                    back = site.base + "/signin/demoid?" + urllib.parse.urlencode(
                        {"code": code, "next": next_path})
                    self._send(302, "", "text/plain", [("Location", back)])
            elif parts.path == "/answer":
                self._send(200, pages.demoid_answer(params.get("code", [""])[0], site.base),
                           pages.HTML)
            elif parts.path == "/__requests":
                body = json.dumps(log.requests())
                self._send(200, body, "application/json")
            elif parts.path == "/__seen":
                self._send(204, "", "text/plain")
            else:
                self._send(404, "not found\n", "text/plain")

    return Handler


def parse_args(argv):
    parser = argparse.ArgumentParser(description="KestraVane demo site on 127.0.0.1")
    parser.add_argument("--port", type=int, default=0, help="port to listen on (0: any free one)")
    parser.add_argument("--latest", default="0.37.0", help="version the release endpoint names")
    parser.add_argument(
        "--release-down", action="store_true", help="release endpoint answers 500"
    )
    parser.add_argument(
        "--quiet", action="store_true",
        help="pages send only their load beacon, no reports every second (for benchmarks)"
    )
    parser.add_argument(
        "--home", help='address "/" redirects to, such as "/live?messages=20" (for benchmarks)'
    )
    parser.add_argument(
        "--no-level-meter", dest="level_meter", action="store_false",
        help="Live TV without its sound meter, so the desktop's media controls can show it"
    )
    return parser.parse_args(argv)


def main(argv):
    args = parse_args(argv)
    site = Site(args.latest, args.release_down, args.quiet, args.home, args.level_meter)
    harness = Harness()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), make_handler(site, harness))
    server.daemon_threads = True
    host, port = server.server_address[:2]
    site.base = f"http://{host}:{port}"
    provider = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), make_provider_handler(site, harness, Harness()))
    provider.daemon_threads = True
    site.provider = "http://127.0.0.1:%d" % provider.server_address[1]
    threading.Thread(target=provider.serve_forever, daemon=True).start()
    print(site.base, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        provider.shutdown()
        provider.server_close()
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
