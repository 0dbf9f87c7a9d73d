#!/usr/bin/python3
"""What the real kestravane binary takes from its environment and what it passes on: the
toolkit's log messages only when asked for, and the user's own environment for the browser.

    test_process_env.py KESTRAVANE DEMO_SERVER [unittest arguments, e.g. a class name]
"""

import glob
import os
import re
import signal
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from bus_standins import DesktopServices, TrayMenu  # noqa: E402
from harness import Client, DemoSite, Paths, Sandbox, visible_windows, wait_for  # noqa: E402

RECORD = re.compile(r"^time=\S+ level=(INFO|WARN|ERROR) msg=")
# GLib's default writer, for a debug message of the client's own process.
TOOLKIT_DEBUG = re.compile(r"^\(eu\.kestravane\.Desktop:\d+\): [\w-]+-DEBUG: ")


def kill_group(process):
    if process.poll() is None:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()


class ToolkitLogs(unittest.TestCase):
    def test_toolkit_messages_come_back_only_when_asked_for(self):
        site = DemoSite()
        self.addCleanup(site.stop)
        cases = [
            # (environment added, toolkit debug lines expected)
            ({}, False),
            ({"G_MESSAGES_DEBUG": "all"}, True),
            ({"KESTRAVANE_DEBUG": "1"}, True),
            ({"KESTRAVANE_DEBUG": "0"}, False),
        ]
        for added, expected in cases:
            with self.subTest(env=added):
                sandbox = Sandbox()
                self.addCleanup(sandbox.remove)
                # Files, not pipes: the web processes' debug output would fill a pipe.
                stderr_path = os.path.join(sandbox.root, "stderr")
                with open(stderr_path, "w") as stderr, open(os.devnull, "w") as stdout:
                    client = subprocess.Popen(
                        [Paths.binary, "-url", site.base], env=dict(sandbox.env, **added),
                        stdout=stdout, stderr=stderr, start_new_session=True)
                self.addCleanup(kill_group, client)
                wait_for("the window", visible_windows)
                client.send_signal(signal.SIGTERM)
                self.assertEqual(client.wait(20), 0)
                with open(stderr_path) as f:
                    lines = f.read().splitlines()
                self.assertTrue(lines and RECORD.match(lines[0]), lines[:3])
                others = [line for line in lines if not RECORD.match(line)]
                if expected:
                    self.assertTrue(any(TOOLKIT_DEBUG.search(line) for line in others),
                                    others[:5])
                else:
                    self.assertEqual(others, [])
                wait_for("the window gone", lambda: not visible_windows())


OPENER_ENV_SCRIPT = """#!/bin/sh
# Stand-in URL opener: writes the environment it was started with.
env > "$KV_TEST_OPENER_ENV.part" && mv "$KV_TEST_OPENER_ENV.part" "$KV_TEST_OPENER_ENV"
"""

OWN_VARIABLES = ("WEBKIT_DISABLE_DMABUF_RENDERER", "G_MESSAGES_DEBUG")


def environment_of(path):
    with open(path) as f:
        return dict(line.split("=", 1) for line in f.read().splitlines() if "=" in line)


def group_environments(group):
    """The starting environments of the live processes of a process group."""
    found = []
    for entry in filter(str.isdigit, os.listdir("/proc")):
        try:
            if os.getpgid(int(entry)) != group:
                continue
            with open(f"/proc/{entry}/environ", "rb") as f:
                found.append(dict(item.decode(errors="replace").split("=", 1)
                                  for item in f.read().split(b"\0") if b"=" in item))
        except (OSError, ValueError):
            continue
    return found


class OpenerEnvironment(unittest.TestCase):
    def test_the_browser_gets_the_users_environment_not_the_clients_settings(self):
        services = DesktopServices().start()
        self.addCleanup(services.stop)
        site = DemoSite()
        self.addCleanup(site.stop)
        sandbox = Sandbox()
        self.addCleanup(sandbox.remove)
        bin_dir = os.path.join(sandbox.root, "env-bin")
        os.mkdir(bin_dir)
        opener = os.path.join(bin_dir, "xdg-open")
        with open(opener, "w") as f:
            f.write(OPENER_ENV_SCRIPT)
        os.chmod(opener, 0o755)
        no_render_node = not glob.glob("/dev/dri/renderD*")
        cases = [
            # (environment added, what the opener must see of the client's own variables)
            ({}, {}),
            ({"KESTRAVANE_DEBUG": "1"}, {}),
            ({"WEBKIT_DISABLE_DMABUF_RENDERER": "1"}, {"WEBKIT_DISABLE_DMABUF_RENDERER": "1"}),
        ]
        for number, (added, expected) in enumerate(cases):
            with self.subTest(env=added):
                seen = os.path.join(sandbox.root, f"opener-env-{number}")
                env = dict(sandbox.env, PATH=bin_dir + os.pathsep + "/usr/bin:/bin",
                           KV_TEST_OPENER_ENV=seen, **added)
                client = Client(sandbox, "-url", site.base, env=env)
                self.addCleanup(client.kill)
                item = wait_for("the tray item", lambda: services.tray_item(client.pid))
                menu = TrayMenu(item)
                label = wait_for("the update entry",
                                 lambda: "Update to v0.37.0" in menu.labels() and
                                 "Update to v0.37.0")
                if no_render_node:
                    # The client did turn the renderer off for itself and its web processes.
                    wait_for("a web process with the renderer setting", lambda: any(
                        e.get("WEBKIT_DISABLE_DMABUF_RENDERER") == "1"
                        for e in group_environments(client.pid)))
                menu.click(label)
                opened = wait_for("the opener's environment",
                                  lambda: os.path.exists(seen) and environment_of(seen))
                self.assertEqual({k: v for k, v in opened.items() if k in OWN_VARIABLES}, expected)
                self.assertEqual(opened.get("KV_TEST_OPENER_ENV"), seen)  # the rest is passed on
                client.signal(signal.SIGTERM)
                self.assertEqual(client.wait_exit(), 0)


if __name__ == "__main__":
    Paths.binary, Paths.demo_server = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0], *sys.argv[3:]], verbosity=2)
