#!/usr/bin/python3
"""./run under a desktop session: it starts the demo site and the client on it, and ends
with the client, taking the demo site with it.

    test_run.py KESTRAVANE DEMO_SERVER [unittest arguments]
"""

import os
import re
import signal
import subprocess
import unittest
import urllib.error
import urllib.request

from harness import Paths, Sandbox, processes, run_tests, wait_for


def children(pid):
    """(pid, argv) of the live processes whose parent is pid."""
    return [(p.pid, p.argv()) for p in processes() if p.parent == pid]


def gone(pid):
    return pid not in [p.pid for p in processes()]


class RunScript(unittest.TestCase):
    def test_run_serves_the_demo_site_and_ends_with_the_client(self):
        sandbox = Sandbox()
        self.addCleanup(sandbox.remove)
        env = dict(sandbox.env, KESTRAVANE_BIN=Paths.binary)
        log_path = os.path.join(sandbox.root, "run.log")
        with open(log_path, "w") as log:
            run = subprocess.Popen([os.path.join(Paths.repo, "run")], env=env,
                                   stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
        self.addCleanup(lambda: run.poll() is None and os.killpg(run.pid, signal.SIGKILL))

        def run_log():
            with open(log_path) as f:
                return f.read()

        def demo_base():
            found = re.search(r"demo site at (http://127\.0\.0\.1:\d+)", run_log())
            if not found and run.poll() is not None:
                self.fail(f"run ended with {run.returncode} before naming the demo site:\n"
                          + run_log())
            return found and found.group(1)

        base = wait_for("run to name the demo site", demo_base, timeout=60)

        def seen():
            with urllib.request.urlopen(base + "/__requests", timeout=5) as response:
                text = response.read().decode()
            return '"path": "/", "query": ""' in text and '"path": "/__loaded"' in text

        wait_for("the demo page loaded in the client", seen)
        kids = dict(children(run.pid))
        clients = [pid for pid, argv in kids.items() if argv and argv[0] == Paths.binary]
        demos = [pid for pid, argv in kids.items() if any(a.endswith("demo/server.py") for a in argv)]
        self.assertEqual(len(clients), 1, kids)
        self.assertEqual(len(demos), 1, kids)
        self.assertIn(["-url", base], [kids[clients[0]][1:3]])

        os.kill(clients[0], signal.SIGTERM)
        self.assertEqual(run.wait(20), 0)
        wait_for("the demo site gone", lambda: gone(demos[0]), timeout=10)
        with self.assertRaises(urllib.error.URLError):
            urllib.request.urlopen(base + "/", timeout=5)


if __name__ == "__main__":
    run_tests()
