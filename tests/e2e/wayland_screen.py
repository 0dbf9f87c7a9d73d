"""What the end-to-end tests see and do on a Wayland session (scripts/desktop-session
--wayland). A Wayland client cannot look at other clients' windows, so the windows on screen
are read from the compositor itself (Weston's scene-graph debug stream), and a close request
is made the way a user makes it there: a click on the close button of the title bar that the
client draws itself, pressed through the accessibility bus."""

import re
import subprocess

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

# One line per mapped top-level window, for example:
#   View 0 (role xdg_toplevel, PID 42, surface ID 13, top-level window 'KestraVane' of app.id, ...):
#           position: (45, 33) -> (1485, 970)
_VIEW = re.compile(
    r"View \d+ \(role xdg_toplevel, PID (\d+), surface ID (\d+), top-level window '(.*)' of"
    r"[^\n]*\n\s*position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)")
_OUTPUT = re.compile(r"position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)\n\s*mode: "
                     r"(\d+)x(\d+)@[^\n]*\n\s*scale: (\d+)")


class Toplevel:
    """A mapped top-level window as the compositor places it, in logical pixels."""

    def __init__(self, pid, surface, title, left, top, right, bottom):
        self.pid, self.surface, self.title = pid, surface, title
        self.left, self.top, self.right, self.bottom = left, top, right, bottom

    def __repr__(self):
        return (f"Toplevel(pid={self.pid}, title={self.title!r}, "
                f"({self.left}, {self.top}) -> ({self.right}, {self.bottom}))")


def scene_graph():
    result = subprocess.run(["weston-debug", "scene-graph"], capture_output=True, text=True,
                            timeout=10)
    return result.stdout


def toplevels(title=None):
    """The mapped top-level windows, with the given title if one is given."""
    found = []
    for m in _VIEW.finditer(scene_graph()):
        window = Toplevel(int(m[1]), int(m[2]), m[3], *(int(v) for v in m.groups()[3:]))
        if title is None or window.title == title:
            found.append(window)
    return found


def output():
    """(left, top, right, bottom, scale) of the first output, in logical pixels."""
    m = _OUTPUT.search(scene_graph())
    if not m:
        raise AssertionError("the compositor names no output")
    return tuple(int(v) for v in m.groups()[:4]) + (int(m[7]),)


def _frames(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None or app.get_process_id() != pid:
            continue
        for j in range(app.get_child_count()):
            frame = app.get_child_at_index(j)
            if frame is not None and frame.get_role() == Atspi.Role.FRAME:
                yield frame


def _title_bar_close(node, depth=0):
    # The title bar's close button is the only push button named "Close" in the window's
    # own widgets; the page and the menus are not searched.
    if node is None or depth > 6:
        return None
    role = node.get_role()
    if role == Atspi.Role.PUSH_BUTTON and node.get_name() == "Close":
        return node
    if role in (Atspi.Role.DOCUMENT_WEB, Atspi.Role.MENU_BAR):
        return None
    for i in range(node.get_child_count()):
        found = _title_bar_close(node.get_child_at_index(i), depth + 1)
        if found:
            return found
    return None


def request_close(window):
    """Clicks the close button in the title bar of the given window (a Toplevel)."""
    for frame in _frames(window.pid):
        if frame.get_name() != window.title:
            continue
        button = _title_bar_close(frame)
        if button:
            button.do_action(0)
            return
    raise AssertionError(f"no title bar close button for {window!r} on the accessibility bus")
