#!/usr/bin/python3
"""The desktop's light or dark style, followed while the client runs: from the settings portal
(a stand-in on the session bus), else from GNOME's own setting; a user's GTK_THEME wins. The
page's prefers-color-scheme is what the demo site reports.

    test_desktop_style.py KESTRAVANE DEMO_SERVER [unittest arguments, e.g. a class name]
"""

import os

from client_case import ClientCase
from harness import run_tests

DARK, LIGHT = 1, 2


class StyleCase(ClientCase):
    def wait_style(self, what, dark, document=None):
        """The first report after now whose page prefers dark (or light) as asked."""
        seq = self.site.report().get("seq", 0)
        return self.site.wait_report(what, lambda r: r["seq"] > seq and r["prefersDark"] == dark
                                     and (document is None or r["documentId"] == document),
                                     timeout=30)


class FromThePortal(StyleCase):
    color_scheme = DARK

    def test_the_page_follows_the_desktop_switching_while_it_runs(self):
        self.start_client()
        first = self.wait_style("the page in dark style", True)
        document = first["documentId"]
        # No reload: the same document switches, both ways.
        self.services.set_color_scheme(LIGHT)
        self.wait_style("the page in light style", False, document)
        self.services.set_color_scheme(DARK)
        self.wait_style("the page in dark style again", True, document)
        self.assertEqual(len([r for r in self.site.page_requests() if r["path"] == "/"]), 1)

    def test_the_users_gtk_theme_wins_over_the_portal(self):
        self.start_client(env={"GTK_THEME": "Adwaita"})
        light = self.wait_style("the page in the theme's light style", False)
        # Reports come each second: a few more, and still light.
        self.site.wait_report("three more reports", lambda r: r["seq"] >= light["seq"] + 3)
        self.assertFalse(self.site.report()["prefersDark"])


class FromGnome(StyleCase):
    """No portal on the bus: GNOME's setting, kept in a key file GSettings watches."""

    def write_setting(self, value):
        folder = os.path.join(self.sandbox.env["XDG_CONFIG_HOME"], "glib-2.0", "settings")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "keyfile.new"), "w") as f:
            f.write(f"[org/gnome/desktop/interface]\ncolor-scheme='{value}'\n")
        os.replace(os.path.join(folder, "keyfile.new"), os.path.join(folder, "keyfile"))

    def test_gnomes_setting_is_followed_where_there_is_no_portal(self):
        self.write_setting("prefer-dark")
        self.start_client(env={"GSETTINGS_BACKEND": "keyfile"})
        document = self.wait_style("the page in dark style", True)["documentId"]
        self.write_setting("prefer-light")
        self.wait_style("the page in light style", False, document)


if __name__ == "__main__":
    run_tests()
