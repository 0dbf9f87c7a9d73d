#!/usr/bin/python3
"""Draws the KestraVane icons: the application icon, the tray icon and the hicolor theme sizes.

Python standard library only, so anyone can redraw them: /usr/bin/python3 assets/draw_icons.py
[output-dir]. Without an argument the files land next to this script, where the build embeds
them and the install rules pick them up.

The design lives on a 64-unit grid, so at 64 px every straight edge falls on a pixel boundary
and the tray icon stays crisp; larger sizes scale the same shapes. Edge pixels are anti-aliased
by supersampling; pixels well inside or outside every edge are filled at once.
"""

import math
import os
import struct
import sys
import zlib

APP_ID = "eu.kestravane.Desktop"
HICOLOR_SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)

GREEN = (0x1E, 0x3A, 0x2F)
CREAM = (0xF6, 0xF1, 0xE7)
AMBER = (0xE7, 0xB1, 0x5A)

GRID = 64.0
SAMPLES = 8  # per axis, on edge pixels
TILE = 8  # pixels; tiles away from every edge are filled in one go


def rounded_box(left, top, right, bottom, radius):
    """Signed distance to a rectangle with rounded corners (negative inside)."""
    cx, cy = (left + right) / 2, (top + bottom) / 2
    hx, hy = (right - left) / 2 - radius, (bottom - top) / 2 - radius

    def distance(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - radius

    return distance


def disc(cx, cy, radius):
    def distance(x, y):
        return math.hypot(x - cx, y - cy) - radius

    return distance


# Painted back to front. Bars have fully round caps; each bar is longer than the one above.
BAR_LEFT, BAR_HEIGHT = 12.0, 8.0
SHAPES = (
    (rounded_box(0.0, 0.0, GRID, GRID, 13.0), GREEN),
    (rounded_box(BAR_LEFT, 22.0, 30.0, 22.0 + BAR_HEIGHT, BAR_HEIGHT / 2), CREAM),
    (rounded_box(BAR_LEFT, 34.0, 42.0, 34.0 + BAR_HEIGHT, BAR_HEIGHT / 2), AMBER),
    (rounded_box(BAR_LEFT, 46.0, 52.0, 46.0 + BAR_HEIGHT, BAR_HEIGHT / 2), AMBER),
    (disc(47.0, 17.0, 5.0), AMBER),
)


def colour_at(x, y):
    """The colour of the topmost shape covering grid point (x, y), or None outside the icon."""
    for distance, colour in reversed(SHAPES):
        if distance(x, y) <= 0.0:
            return colour
    return None


def pixel(px, py, unit):
    """RGBA of one pixel: one look at its centre, or SAMPLES x SAMPLES points near an edge."""
    cx, cy = (px + 0.5) * unit, (py + 0.5) * unit
    reach = 0.75 * unit  # a little over half the pixel's diagonal
    # Per shape: True (covers the whole pixel), False (misses it) or its distance (an edge
    # crosses the pixel). Only the edge shapes are looked at again for each sample.
    layers = []
    for distance, colour in reversed(SHAPES):
        d = distance(cx, cy)
        layers.append((distance if abs(d) <= reach else d < 0.0, colour))
    if all(isinstance(cover, bool) for cover, _ in layers):
        colour = next((colour for cover, colour in layers if cover), None)
        return (*colour, 255) if colour else (0, 0, 0, 0)

    red = green = blue = covered = 0
    for sy in range(SAMPLES):
        y = (py + (sy + 0.5) / SAMPLES) * unit
        for sx in range(SAMPLES):
            x = (px + (sx + 0.5) / SAMPLES) * unit
            for cover, colour in layers:
                if cover is True or (cover is not False and cover(x, y) <= 0.0):
                    red, green, blue = red + colour[0], green + colour[1], blue + colour[2]
                    covered += 1
                    break
    if covered == 0:
        return (0, 0, 0, 0)
    alpha = round(255 * covered / (SAMPLES * SAMPLES))
    return (round(red / covered), round(green / covered), round(blue / covered), alpha)


def render(size):
    """Rows of RGBA bytes for a size x size icon."""
    unit = GRID / size
    canvas = [bytearray(4 * size) for _ in range(size)]
    for ty in range(0, size, TILE):
        for tx in range(0, size, TILE):
            tile_w, tile_h = min(TILE, size - tx), min(TILE, size - ty)
            centre_x, centre_y = (tx + tile_w / 2) * unit, (ty + tile_h / 2) * unit
            # Half the tile's diagonal: no edge within it means one colour fills the tile.
            reach = math.hypot(tile_w, tile_h) / 2 * unit
            if all(abs(distance(centre_x, centre_y)) > reach for distance, _ in SHAPES):
                colour = colour_at(centre_x, centre_y)
                rgba = bytes((*colour, 255)) if colour else bytes(4)
                for y in range(ty, ty + tile_h):
                    canvas[y][4 * tx : 4 * (tx + tile_w)] = rgba * tile_w
                continue
            for y in range(ty, ty + tile_h):
                for x in range(tx, tx + tile_w):
                    canvas[y][4 * x : 4 * x + 4] = bytes(pixel(x, y, unit))
    return canvas


def filtered_rows(rows):
    """Each scanline under PNG filters 0 (none), 1 (sub) and 2 (up)."""
    previous = bytes(len(rows[0]))
    out = []
    for row in rows:
        out.append(
            (
                bytes(row),
                bytes((row[i] - (row[i - 4] if i >= 4 else 0)) & 0xFF for i in range(len(row))),
                bytes((row[i] - previous[i]) & 0xFF for i in range(len(row))),
            )
        )
        previous = row
    return out


def smallest_signed_sum(candidates):
    """The usual per-row heuristic: the filter whose bytes stay closest to zero."""
    return min(range(3), key=lambda k: sum(b if b < 128 else 256 - b for b in candidates[k]))


def png(rows):
    """A PNG file: 8-bit RGBA, no interlace, the smallest of a few filter strategies."""
    size = len(rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    candidates = filtered_rows(rows)
    strategies = [lambda c, k=k: k for k in range(3)] + [smallest_signed_sum]
    streams = []
    for choose in strategies:
        scanlines = bytearray()
        for row in candidates:
            kind = choose(row)
            scanlines.append(kind)
            scanlines += row[kind]
        streams.append(zlib.compress(bytes(scanlines), 9))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", header)
        + chunk(b"IDAT", min(streams, key=len))
        + chunk(b"IEND", b"")
    )


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)


def main(argv):
    if len(argv) > 2:
        print("usage: draw_icons.py [output-dir]", file=sys.stderr)
        return 2
    out_dir = argv[1] if len(argv) == 2 else os.path.dirname(os.path.abspath(__file__))
    drawn = {}
    for size in sorted({1024, *HICOLOR_SIZES}):
        drawn[size] = png(render(size))
    write(os.path.join(out_dir, "app-icon.png"), drawn[1024])
    write(os.path.join(out_dir, "tray-icon.png"), drawn[64])
    for size in HICOLOR_SIZES:
        write(os.path.join(out_dir, "hicolor", f"{size}x{size}", f"{APP_ID}.png"), drawn[size])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
