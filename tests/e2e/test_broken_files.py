#!/usr/bin/python3
"""The client against its own files as a crash, a full disk or a stray program leave them: a
damaged cookie store is set aside and a fresh one keeps the next session, and FIFOs planted at
the names of its state and settings files hold nothing up.

    test_broken_files.py KESTRAVANE DEMO_SERVER [unittest arguments, e.g. a class name]
"""

import glob
import os
import sqlite3

from client_case import ClientCase
from harness import APP_ID, run_tests, visible_windows, wait_for


def quit_client(client):
    client.menu.click("Quit KestraVane")
    assert client.wait_exit() == 0


def client_records(client):
    return [line for line in client.stderr().splitlines() if line.startswith("time=")]


def warnings(client):
    return [record for record in client_records(client) if " level=WARN " in record]


def truncated_store(path):
    """A cookie store cut short mid-write: a real SQLite file that lost its second half."""
    db = sqlite3.connect(path)
    db.execute("CREATE TABLE moz_cookies (id INTEGER PRIMARY KEY, name TEXT, value TEXT)")
    db.executemany("INSERT INTO moz_cookies (name, value) VALUES (?, ?)",
                   [(f"c{i}", "v" * 200) for i in range(200)])
    db.commit()
    db.close()
    with open(path, "r+b") as f:
        f.truncate(os.path.getsize(path) // 2)


def random_bytes(path):
    with open(path, "wb") as f:
        f.write(os.urandom(16384))


class DamagedCookieStore(ClientCase):
    def check_recovery(self, damage):
        site = self.site
        data = os.path.join(self.sandbox.env["XDG_DATA_HOME"], APP_ID)
        os.makedirs(data, 0o700)
        damage(os.path.join(data, "cookies.sqlite"))
        # A copy that an earlier start set aside: only the newest is kept.
        older = os.path.join(data, "cookies.sqlite.damaged-20200101-000000")
        open(older, "wb").close()

        client = self.start_client()
        site.wait_report("the start page", lambda r: r["path"] == "/")
        site.click("#link-signin")
        wait_for("the signed-in account page",
                 lambda: any(r["path"] == "/account" and r["signedIn"] for r in site.requests()))
        self.assertEqual(len(warnings(client)), 1, client_records(client))
        self.assertRegex(warnings(client)[0],
                         r'^time=\S+ level=WARN msg="cookie store damaged" err=')
        quit_client(client)

        aside = glob.glob(os.path.join(data, "cookies.sqlite.damaged-*"))
        self.assertEqual(len(aside), 1, aside)
        self.assertNotEqual(aside[0], older)
        self.assertEqual(os.stat(data).st_mode & 0o077, 0, "the web data folder is not private")

        before = len(site.requests())
        again = self.start_client()
        wait_for("the start page asked for again",
                 lambda: [r for r in site.requests()[before:] if r["path"] == "/"])
        first = next(r for r in site.requests()[before:] if r["path"] == "/")
        self.assertTrue(first["signedIn"], "the session was not kept after the recovery")
        self.assertEqual(warnings(again), [])
        quit_client(again)

    def test_a_truncated_store(self):
        self.check_recovery(truncated_store)

    def test_random_bytes_at_the_stores_name(self):
        self.check_recovery(random_bytes)


class FifosAtStateFiles(ClientCase):
    def test_the_start_is_not_held_up(self):
        state = os.path.join(self.sandbox.env["XDG_STATE_HOME"], APP_ID)
        settings = os.path.join(self.sandbox.env["XDG_CONFIG_HOME"], APP_ID)
        autostart = os.path.join(self.sandbox.env["XDG_CONFIG_HOME"], "autostart")
        for folder in (state, settings, autostart):
            os.makedirs(folder, 0o700)
        for fifo in (os.path.join(state, "notifications.ini"), os.path.join(state, "window.ini"),
                     os.path.join(settings, "settings.ini"),
                     os.path.join(autostart, APP_ID + ".desktop")):
            os.mkfifo(fifo, 0o600)

        client = self.start_client()
        wait_for("the window", visible_windows)
        self.site.wait_report("the start page", lambda r: r["path"] == "/")
        quit_client(client)


if __name__ == "__main__":
    run_tests()
