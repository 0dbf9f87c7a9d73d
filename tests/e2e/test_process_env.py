#!/usr/bin/python3
"""What the real kestravane binary takes from its environment and what it passes on: the
toolkit's log messages only when asked for, and the user's own environment for the browser.

    test_process_env.py KESTRAVANE DEMO_SERVER [unittest arguments, e.g. a class name]
"""

import glob
import os
import re
import signal

from client_case import ClientCase
from harness import processes, run_tests, visible_windows, wait_for

RECORD = re.compile(r"^time=\S+ level=(INFO|WARN|ERROR) msg=")
# GLib's default writer, for a debug message of the client's own process.
TOOLKIT_DEBUG = re.compile(r"^\(eu\.kestravane\.Desktop:\d+\): [\w-]+-DEBUG: ")


class ToolkitLogs(ClientCase):
    def test_toolkit_messages_come_back_only_when_asked_for(self):
        cases = [
            # (environment added, toolkit debug lines expected)
            ({}, False),
            ({"G_MESSAGES_DEBUG": "all"}, True),
            ({"KESTRAVANE_DEBUG": "1"}, True),
            ({"KESTRAVANE_DEBUG": "0"}, False),
        ]
        for added, expected in cases:
            with self.subTest(env=added):
                client = self.start_client(sandbox=self.fresh_sandbox(), env=added, tray=False)
                wait_for("the window", visible_windows)
                client.signal(signal.SIGTERM)
                self.assertEqual(client.wait_exit(20), 0)
                lines = client.stderr().splitlines()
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

OWN_VARIABLES = ("WEBKIT_DMABUF_RENDERER_FORCE_SHM", "WEBKIT_SKIA_ENABLE_CPU_RENDERING",
                 "GTK_OVERLAY_SCROLLING", "G_MESSAGES_DEBUG")


def environment_of(path):
    with open(path) as f:
        return dict(line.split("=", 1) for line in f.read().splitlines() if "=" in line)


def group_environments(group):
    """The starting environments of the live processes of a process group."""
    return [p.environ() for p in processes() if p.group == group]


class OpenerEnvironment(ClientCase):
    def test_the_browser_gets_the_users_environment_not_the_clients_settings(self):
        bin_dir = self.sandbox.add_program("env-bin", "xdg-open", OPENER_ENV_SCRIPT)
        no_render_node = not glob.glob("/dev/dri/renderD*")
        cases = [
            # (environment added, what the opener must see of the client's own variables)
            ({}, {}),
            ({"KESTRAVANE_DEBUG": "1"}, {}),
            ({"WEBKIT_SKIA_ENABLE_CPU_RENDERING": "0"}, {"WEBKIT_SKIA_ENABLE_CPU_RENDERING": "0"}),
            ({"GTK_OVERLAY_SCROLLING": "1"}, {"GTK_OVERLAY_SCROLLING": "1"}),
        ]
        for number, (added, expected) in enumerate(cases):
            with self.subTest(env=added):
                seen = os.path.join(self.sandbox.root, f"opener-env-{number}")
                client = self.start_client(env=dict(
                    added, PATH=bin_dir + os.pathsep + "/usr/bin:/bin", KV_TEST_OPENER_ENV=seen))
                menu = client.menu
                label = wait_for("the update entry",
                                 lambda: "Update to v0.37.0" in menu.labels() and
                                 "Update to v0.37.0")
                if no_render_node:
                    # The client did turn the renderer and overlay scrollbars off for itself
                    # and its web processes, but never over the user's own choice.
                    scrolling = added.get("GTK_OVERLAY_SCROLLING", "0")
                    painting = added.get("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1")
                    wait_for("a web process with the renderer settings", lambda: any(
                        e.get("WEBKIT_DMABUF_RENDERER_FORCE_SHM") == "1" and
                        e.get("WEBKIT_SKIA_ENABLE_CPU_RENDERING") == painting and
                        e.get("GTK_OVERLAY_SCROLLING") == scrolling
                        for e in group_environments(client.pid)))
                menu.click(label)
                opened = wait_for("the opener's environment",
                                  lambda: os.path.exists(seen) and environment_of(seen))
                self.assertEqual({k: v for k, v in opened.items() if k in OWN_VARIABLES}, expected)
                self.assertEqual(opened.get("KV_TEST_OPENER_ENV"), seen)  # the rest is passed on
                client.signal(signal.SIGTERM)
                self.assertEqual(client.wait_exit(), 0)


if __name__ == "__main__":
    run_tests()
