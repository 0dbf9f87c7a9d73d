"""What the end-to-end tests start and watch: the demo site, the client in a sandbox of its
own, the stand-in URL opener, and the X windows. Every wait polls against a deadline."""

import json
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse
import urllib.request

from Xlib import X, display as xdisplay, protocol

# The session's display server: scripts/desktop-session --wayland sets GDK_BACKEND=wayland.
ON_WAYLAND = os.environ.get("GDK_BACKEND") == "wayland"
if ON_WAYLAND:
    import wayland_screen

APP_ID = "eu.kestravane.Desktop"
WINDOW_TITLE = "KestraVane"
DEFAULT_TIMEOUT = 20


class Paths:
    """Set once by the test program from its command line."""
    binary = None
    demo_server = None
    repo = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def wait_for(what, probe, timeout=DEFAULT_TIMEOUT, interval=0.1):
    """Polls probe until it returns something truthy and returns that; fails after timeout."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        last = probe()
        if last:
            return last
        if time.monotonic() > deadline:
            raise AssertionError(f"gave up after {timeout} s waiting for {what}; last seen: {last!r}")
        time.sleep(interval)


def _get_json(url):
    with urllib.request.urlopen(url, timeout=5) as response:
        return json.load(response)


class DemoSite:
    """The demo site on a free loopback port, started with the given options."""

    def __init__(self, *options):
        self._process = subprocess.Popen(
            ["/usr/bin/python3", Paths.demo_server, "--port", "0", *options],
            stdout=subprocess.PIPE, text=True)
        ready, _, _ = select.select([self._process.stdout], [], [], 10)
        line = self._process.stdout.readline().strip() if ready else ""
        if not line.startswith("http://127.0.0.1:"):
            self.stop()
            raise AssertionError(f"the demo site did not start (first line {line!r})")
        self.base = line

    def stop(self):
        if self._process.poll() is None:
            self._process.terminate()
            try:
                self._process.wait(5)
            except subprocess.TimeoutExpired:
                self._process.kill()
                self._process.wait()
        self._process.stdout.close()

    def requests(self):
        return _get_json(self.base + "/__requests")

    def page_requests(self):
        """GETs of pages, leaving out the harness, the static files and the release API."""
        return [r for r in self.requests() if r["method"] == "GET"
                and not r["path"].startswith(("/__", "/static/", "/api/"))]

    def saw(self, path, query=""):
        return any(r["method"] == "GET" and r["path"] == path and r["query"] == query
                   for r in self.requests())

    def clicked(self, selector):
        """Whether the page has clicked selector (on any document)."""
        return self.saw("/__clicked", "selector=" + urllib.parse.quote(selector, safe="-_.!~*'()"))

    def report(self):
        return _get_json(self.base + "/__reports")

    def wait_report(self, what, check, timeout=DEFAULT_TIMEOUT):
        """The first page report for which check(report) holds."""
        def probe():
            report = self.report()
            return report if report and check(report) else None
        return wait_for(what, probe, timeout)

    def click(self, *selectors):
        """The page clicks these elements, in order, when it next reports."""
        request = urllib.request.Request(
            self.base + "/__click", data=json.dumps(list(selectors)).encode(),
            headers={"Content-Type": "application/json"}, method="POST")
        with urllib.request.urlopen(request, timeout=5):
            pass


OPENER_SCRIPT = """#!/bin/sh
# Stand-in for the desktop's URL opener: records its arguments, one call a line,
# the argument count first, each argument after a tab.
# First (so both are there once the call is): the launch tokens it sees; a token meant for
# the client's window must never reach the browser.
printf 'XDG_ACTIVATION_TOKEN=%s\\tDESKTOP_STARTUP_ID=%s\\n' "${XDG_ACTIVATION_TOKEN-}" \\
  "${DESKTOP_STARTUP_ID-}" >> "$KV_TEST_OPENED.tokens"
{ printf '%s' "$#"; for a in "$@"; do printf '\\t%s' "$a"; done; printf '\\n'; } >> "$KV_TEST_OPENED"
"""


class Sandbox:
    """A private HOME and runtime directory (where the lock file lives), private XDG folders,
    and a stand-in xdg-open first on PATH that records what it was asked to open."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="kv-e2e-")
        self.home = os.path.join(self.root, "home")
        os.mkdir(self.home, 0o700)
        self.runtime_dir = os.path.join(self.root, "runtime")
        os.mkdir(self.runtime_dir, 0o700)
        self.bin_dir = self.add_program("bin", "xdg-open", OPENER_SCRIPT)
        self.opened_log = os.path.join(self.root, "opened")
        self.lock_file = os.path.join(self.runtime_dir, APP_ID + ".lock")
        self.env = dict(os.environ)
        self.env.update({
            "HOME": self.home,
            "PATH": self.bin_dir + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin"),
            "XDG_RUNTIME_DIR": self.runtime_dir,
            "XDG_CACHE_HOME": os.path.join(self.root, "cache"),
            "XDG_CONFIG_HOME": os.path.join(self.root, "config"),
            "XDG_DATA_HOME": os.path.join(self.root, "data"),
            "XDG_STATE_HOME": os.path.join(self.root, "state"),
            "KV_TEST_OPENED": self.opened_log,
        })
        # No accessibility bus to start in every test session; on Wayland the tests close
        # the window through it.
        if not ON_WAYLAND:
            self.env["NO_AT_BRIDGE"] = "1"
        self.env.pop("KESTRAVANE_URL", None)

    def add_program(self, folder, name, script):
        """Writes an executable script as folder/name in the sandbox; returns the folder, to
        put on a PATH."""
        folder = os.path.join(self.root, folder)
        os.makedirs(folder, exist_ok=True)
        program = os.path.join(folder, name)
        with open(program, "w") as f:
            f.write(script)
        os.chmod(program, 0o755)
        return folder

    def opened(self):
        """Each call of the URL opener as its list of arguments."""
        try:
            with open(self.opened_log) as f:
                lines = f.read().splitlines()
        except FileNotFoundError:
            return []
        return [line.split("\t")[1:] for line in lines]

    def opener_tokens(self):
        """The launch token variables each call of the URL opener saw."""
        try:
            with open(self.opened_log + ".tokens") as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


class Client:
    """The kestravane binary, started in a process group of its own. Its output goes to
    files, not pipes: its web processes' debug output would fill a pipe nobody reads.
    item and menu are its tray item and menu, once a ClientCase has seen them registered."""

    def __init__(self, sandbox, *args, env=None):
        stamp = time.monotonic_ns()
        self._stdout_path = os.path.join(sandbox.root, f"stdout-{stamp}")
        self._stderr_path = os.path.join(sandbox.root, f"stderr-{stamp}")
        with open(self._stdout_path, "w") as stdout, open(self._stderr_path, "w") as stderr:
            self.process = subprocess.Popen(
                [Paths.binary, *args], env=env or sandbox.env, stdout=stdout, stderr=stderr,
                start_new_session=True)
        self.pid = self.process.pid
        self.item = None
        self.menu = None

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        """The exit status; fails when the client is still running after timeout."""
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"the client did not end within {timeout} s") from None

    def running(self):
        return self.process.poll() is None

    def stdout(self):
        with open(self._stdout_path) as f:
            return f.read()

    def stderr(self):
        with open(self._stderr_path) as f:
            return f.read()

    def signal(self, number):
        self.process.send_signal(number)

    def kill(self):
        """Ends the client and its web processes if they are still there."""
        if self.process.poll() is None:
            try:
                os.killpg(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.process.wait()


class Process:
    """A process as /proc showed it: its id, name (at most 15 characters), state letter,
    parent and process group."""

    def __init__(self, pid, name, state, parent, group):
        self.pid, self.name, self.state, self.parent, self.group = pid, name, state, parent, group

    def _read(self, what):
        try:
            with open(f"/proc/{self.pid}/{what}", "rb") as f:
                return [item.decode(errors="replace") for item in f.read().split(b"\0") if item]
        except OSError:  # ended meanwhile, or not ours to read
            return []

    def argv(self):
        return self._read("cmdline")

    def environ(self):
        """The environment it started with."""
        return dict(item.split("=", 1) for item in self._read("environ") if "=" in item)


def processes():
    """The processes that run now, zombies left out."""
    found = []
    for entry in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{entry}/stat") as f:
                name, rest = f.read().split(" (", 1)[1].rsplit(") ", 1)
        except (OSError, ValueError, IndexError):
            continue
        state, parent, group = rest.split()[:3]
        if state != "Z":
            found.append(Process(int(entry), name, state, int(parent), int(group)))
    return found


def run_tests():
    """What a test file runs as its program: KESTRAVANE DEMO_SERVER [unittest arguments, e.g.
    a class name]."""
    Paths.binary, Paths.demo_server = sys.argv[1], sys.argv[2]
    unittest.main(module="__main__", argv=[sys.argv[0], *sys.argv[3:]], verbosity=2)


def lock_is_free(path):
    """Whether the single-instance lock at path can be taken now (the file itself stays:
    the client never deletes it)."""
    import fcntl
    try:
        fd = os.open(path, os.O_WRONLY | os.O_NOFOLLOW | os.O_NONBLOCK)
    except OSError:
        return False
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        return True
    except OSError:
        return False
    finally:
        os.close(fd)


def press_key(window_id, key):
    """Gives the window the keyboard focus and presses key there as the user would (XTEST),
    so the page takes it as the user's own action. X11 only: see NO_USER_KEYS."""
    subprocess.run(["xdotool", "windowfocus", "--sync", str(window_id)], check=True, timeout=10)
    subprocess.run(["xdotool", "key", key], check=True, timeout=10)


# Why a case that needs the user's own key press cannot run: a headless Weston offers the
# tests no way to type into a client.
NO_USER_KEYS = "no input injection into a Wayland client here (XTEST is X11's)"


def visible_windows(title=WINDOW_TITLE):
    """The mapped windows whose title is exactly title: X ids, or Wayland Toplevels."""
    if ON_WAYLAND:
        return wayland_screen.toplevels(title)
    result = subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
        capture_output=True, text=True)
    return [int(w) for w in result.stdout.split()]


def request_close(window_id):
    """Asks the window to close the way a window manager does (WM_DELETE_WINDOW); on
    Wayland, the way a user does (the title bar's close button)."""
    if ON_WAYLAND:
        wayland_screen.request_close(window_id)
        return
    connection = xdisplay.Display()
    try:
        window = connection.create_resource_object("window", window_id)
        protocols = connection.intern_atom("WM_PROTOCOLS")
        delete = connection.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(
            window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event, event_mask=X.NoEventMask)
        # A round trip, not just a flush: a busy X server that sees the hang-up together with
        # unread requests drops them, so closing right after the flush can lose the message.
        connection.sync()
    finally:
        connection.close()
