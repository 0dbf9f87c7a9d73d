#!/usr/bin/python3
"""The committed icons: the sizes each place expects, opaque except the rounded corners, the
design's colours, and the same pixels that assets/draw_icons.py draws today.

Usage: check_icons.py <assets-dir>
"""

import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

ASSETS = ""
APP_ID = "eu.kestravane.Desktop"
ICONS = [("app-icon.png", 1024), ("tray-icon.png", 64)] + [
    (os.path.join("hicolor", f"{n}x{n}", f"{APP_ID}.png"), n) for n in (16, 22, 24, 32, 48, 64, 128, 256, 512)
]
COLOURS = {"green": (0x1E, 0x3A, 0x2F), "cream": (0xF6, 0xF1, 0xE7), "amber": (0xE7, 0xB1, 0x5A)}
CORNER_SHARE = 13 / 64  # the corner radius, as a share of the side


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def decode(path):
    """(width, height, bit depth, colour type, rows of RGBA tuples); RGBA 8-bit only."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos : pos + 4])
        kind, body = data[pos + 4 : pos + 8], data[pos + 8 : pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length : pos + 12 + length])
        if zlib.crc32(kind + body) != crc:
            raise ValueError(f"{path}: bad CRC in {kind!r}")
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour_type = header[:4]
    if (depth, colour_type) != (8, 6):
        return width, height, depth, colour_type, None
    raw, stride, rows, previous = zlib.decompress(idat), 4 * width, [], bytearray(4 * width)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1 : (y + 1) * (stride + 1)])
        if kind == 2:
            line = bytearray((a + b) & 0xFF for a, b in zip(line, previous))
        elif kind != 0:
            for i in range(stride):
                left = line[i - 4] if i >= 4 else 0
                up, up_left = previous[i], previous[i - 4] if i >= 4 else 0
                predictor = (0, left, up, (left + up) // 2, paeth(left, up, up_left))[kind]
                line[i] = (line[i] + predictor) & 0xFF
        rows.append([tuple(line[x : x + 4]) for x in range(0, stride, 4)])
        previous = line
    return width, height, depth, colour_type, rows


def in_a_corner(x, y, size):
    reach = int(size * CORNER_SHARE) + 1
    return (x < reach or x >= size - reach) and (y < reach or y >= size - reach)


class CommittedIcons(unittest.TestCase):
    def test_each_icon_has_its_size_and_the_design(self):
        for name, size in ICONS:
            with self.subTest(icon=name):
                width, height, depth, colour_type, rows = decode(os.path.join(ASSETS, name))
                self.assertEqual((width, height, depth, colour_type), (size, size, 8, 6))
                see_through = [
                    (x, y) for y, row in enumerate(rows) for x, p in enumerate(row) if p[3] < 255
                ]
                self.assertEqual([p for p in see_through if not in_a_corner(*p, size)], [])
                for x, y in ((0, 0), (size - 1, 0), (0, size - 1), (size - 1, size - 1)):
                    self.assertEqual(rows[y][x][3], 0, f"corner {x},{y} is not rounded off")
                shown = {p[:3] for row in rows for p in row if p[3] == 255}
                for colour, rgb in COLOURS.items():
                    self.assertIn(rgb, shown, f"no {colour} in the icon")

    def test_the_script_draws_what_is_committed(self):
        script = os.path.join(ASSETS, "draw_icons.py")
        with tempfile.TemporaryDirectory() as fresh:
            subprocess.run([sys.executable, script, fresh], check=True)
            for name, _ in ICONS:
                with self.subTest(icon=name):
                    committed = decode(os.path.join(ASSETS, name))
                    drawn = decode(os.path.join(fresh, name))
                    # Pixels, not bytes: another zlib may compress the same image differently.
                    self.assertTrue(committed == drawn, f"{name} differs from a fresh drawing")


if __name__ == "__main__":
    ASSETS = sys.argv.pop(1)
    unittest.main(verbosity=2)
