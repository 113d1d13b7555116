#!/usr/bin/env python3
"""Draws the program icon (a survey point marker) and writes korvala.ico.

Standard library only. Usage: make_icon.py [OUT.ico] [--preview DIR]
(--preview also writes each size as a PNG file, to look at).
"""
import math
import struct
import sys
import zlib
from pathlib import Path

SIZES = (256, 128, 64, 48, 32, 16)

RING = (176, 32, 32)      # dark red
CROSS = (20, 40, 110)     # navy
FACE = (255, 255, 255)


def png(size, rgba_rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rgba_rows)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def shapes(size):
    """Layers bottom to top: (colour, inside(x, y)) in pixel coordinates."""
    # Whole-pixel strokes on the pixel grid keep the cross crisp: an odd
    # width (16 px) centred on a pixel, even widths centred on a pixel edge.
    if size <= 16:
        c = size / 2 - 0.5
        cross_half = 0.5
    else:
        c = size / 2
        cross_half = max(1, round(size * 0.028))
    ring_width = max(size * 0.085, 1.6)
    ring_r = size * 0.34
    face_r = ring_r + ring_width / 2
    dot_r = max(size * 0.09, 1.6)
    arm = size * 0.47
    gap_in = dot_r + max(size * 0.05, 1.0)

    def face(x, y):
        return math.hypot(x - c, y - c) <= face_r

    def ring(x, y):
        return abs(math.hypot(x - c, y - c) - ring_r) <= ring_width / 2

    def cross(x, y):
        dx, dy = abs(x - c), abs(y - c)
        horizontal = dy <= cross_half and gap_in <= dx <= arm
        vertical = dx <= cross_half and gap_in <= dy <= arm
        return horizontal or vertical

    def dot(x, y):
        return math.hypot(x - c, y - c) <= dot_r

    return ((FACE, face), (CROSS, cross), (RING, ring), (RING, dot))


def render(size):
    samples = 4 if size <= 64 else 3
    offsets = [(i + 0.5) / samples for i in range(samples)]
    layers = shapes(size)
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = a = 0.0
            for oy in offsets:
                for ox in offsets:
                    x, y = px + ox, py + oy
                    colour = None
                    for fill, inside in layers:
                        if inside(x, y):
                            colour = fill
                    if colour:
                        r += colour[0]
                        g += colour[1]
                        b += colour[2]
                        a += 1
            n = samples * samples
            if a:
                row += [round(r / a), round(g / a), round(b / a), round(255 * a / n)]
            else:
                row += [0, 0, 0, 0]
        rows.append(row)
    return rows


def ico(images):
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries, data = b"", b""
    for size, blob in images:
        dim = 0 if size == 256 else size
        entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(blob), offset + len(data))
        data += blob
    return header + entries + data


def main(argv):
    out = Path(__file__).with_name("korvala.ico")
    preview = None
    args = list(argv)
    while args:
        arg = args.pop(0)
        if arg == "--preview":
            preview = Path(args.pop(0))
        else:
            out = Path(arg)
    images = [(size, png(size, render(size))) for size in SIZES]
    out.write_bytes(ico(images))
    if preview:
        preview.mkdir(parents=True, exist_ok=True)
        for size, blob in images:
            (preview / f"korvala-{size}.png").write_bytes(blob)


if __name__ == "__main__":
    main(sys.argv[1:])
