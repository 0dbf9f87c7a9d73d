#!/usr/bin/python3
"""The desktop entry's shortcuts, as a dock or an app grid uses them: org.freedesktop.Application
calls on the client's name (through gapplication, the tool the entry's Exec lines name), to a
running client and to a session bus that starts one.

    test_launcher.py KESTRAVANE DEMO_SERVER [unittest arguments, e.g. a class name]
"""

import configparser
import os
import subprocess
import tempfile

from client_case import ClientCase
from harness import APP_ID, Paths, run_tests, visible_windows, wait_for

DESKTOP_FILE = os.path.join(Paths.repo, "data", APP_ID + ".desktop")
SERVICE_TEMPLATE = os.path.join(Paths.repo, "data", APP_ID + ".service.in")
# Where each of the tray's sections leads on the site, by its label.
SECTIONS = {"Morning briefing": ("/", ""), "KV mode (Live TV)": ("/", "tv=1"),
            "Macro": ("/macro", "")}


def desktop_actions():
    """(action name, label, Exec) of each shortcut the desktop entry lists."""
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(DESKTOP_FILE)
    names = [n for n in entry["Desktop Entry"]["Actions"].split(";") if n]
    return [(n, entry[f"Desktop Action {n}"]["Name"], entry[f"Desktop Action {n}"]["Exec"])
            for n in names]


def gapplication(env, *args):
    return subprocess.run(["gapplication", *args], env=env, capture_output=True, text=True,
                          timeout=30)


def page_loads(site, path, query):
    return sum(1 for r in site.requests()
               if r["method"] == "GET" and r["path"] == path and r["query"] == query)


class LauncherShortcuts(ClientCase):
    def test_each_shortcut_of_the_entry_shows_its_section_in_the_running_client(self):
        client = self.start_client("-hidden")
        env = self.sandbox.env
        actions = desktop_actions()
        self.assertEqual([label for _, label, _ in actions], list(SECTIONS))
        for name, label, command in actions:
            with self.subTest(label):
                self.assertEqual(command, f"gapplication action {APP_ID} {name}")
                path, query = SECTIONS[label]
                before = page_loads(self.site, path, query)
                done = gapplication(env, *command.split()[1:])
                self.assertEqual(done.returncode, 0, done.stderr)
                wait_for(f"{label} loaded", lambda: page_loads(self.site, path, query) > before)
                wait_for("the window shown", visible_windows)
        self.assertTrue(client.running())

    def test_only_the_entrys_shortcuts_are_answered(self):
        self.start_client()
        wait_for("the visible window", visible_windows)
        self.site.wait_report("the start page", lambda r: r["path"] == "/")
        pages = len(self.site.page_requests())
        for args in (["action", APP_ID, "subscribe"], ["action", APP_ID, "quit"],
                     ["action", APP_ID, "Macro"], ["action", APP_ID, "macro", "'/x'"]):
            with self.subTest(args):
                self.assertNotEqual(gapplication(self.sandbox.env, *args).returncode, 0)
        # Activate, as a launcher's click: the window, its page as it was.
        self.assertEqual(gapplication(self.sandbox.env, "launch", APP_ID).returncode, 0)
        self.assertEqual(len(self.site.page_requests()), pages)


BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={root}</listen>
  <servicedir>{services}</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class StartedByTheBus(ClientCase):
    """A session bus of its own whose service folder holds the client's service file, made
    from the one that is installed, with the build's binary on this test's site."""

    def start_bus(self):
        root = tempfile.mkdtemp(prefix="bus-", dir=self.sandbox.root)
        services = os.path.join(root, "services")
        os.mkdir(services)
        with open(SERVICE_TEMPLATE) as f:
            service = f.read().replace("@KV_APP_ID@", APP_ID).replace(
                "@BINDIR@/kestravane", Paths.binary)
        service = service.replace(" -hidden", f" -hidden -url {self.site.base}")
        with open(os.path.join(services, APP_ID + ".service"), "w") as f:
            f.write(service)
        config = os.path.join(root, "bus.conf")
        with open(config, "w") as f:
            f.write(BUS_CONFIG.format(root=root, services=services))
        bus = subprocess.Popen(["dbus-daemon", "--nofork", "--print-address=1",
                                f"--config-file={config}"], env=self.sandbox.env,
                               stdout=subprocess.PIPE, text=True)
        self.addCleanup(bus.wait)
        self.addCleanup(bus.terminate)
        return dict(self.sandbox.env, DBUS_SESSION_BUS_ADDRESS=bus.stdout.readline().strip())

    def started_client(self, env):
        """The client the bus started, ended after the test."""
        pid = int(subprocess.run(
            ["dbus-send", "--session", "--print-reply=literal", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.GetConnectionUnixProcessID",
             f"string:{APP_ID}"], env=env, capture_output=True, text=True,
            check=True).stdout.split()[-1])
        self.addCleanup(lambda: subprocess.run(["kill", "-TERM", str(pid)]))
        return pid

    def test_a_shortcut_starts_the_client_on_its_section_when_none_runs(self):
        env = self.start_bus()
        done = gapplication(env, "action", APP_ID, "macro")
        self.assertEqual(done.returncode, 0, done.stderr)
        pid = self.started_client(env)
        wait_for("the macro page", lambda: self.site.saw("/macro"))
        wait_for("the window shown", visible_windows)
        # It is the one copy: a second shortcut goes to it, and no other copy starts.
        self.assertEqual(gapplication(env, "action", APP_ID, "live-tv").returncode, 0)
        wait_for("live TV", lambda: self.site.saw("/", "tv=1"))
        self.assertEqual(self.started_client(env), pid)

    def test_a_launch_starts_the_client_with_its_window(self):
        env = self.start_bus()
        self.assertEqual(gapplication(env, "launch", APP_ID).returncode, 0)
        self.started_client(env)
        wait_for("the window shown", visible_windows)
        self.site.wait_report("the start page", lambda r: r["path"] == "/")


if __name__ == "__main__":
    run_tests()
