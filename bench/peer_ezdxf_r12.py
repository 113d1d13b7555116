#!/usr/bin/python3
"""Peer for bench/chain_bench.sh: the same source point file written as a DXF
R12 drawing by ezdxf's streaming writer (Debian's python3-ezdxf).

    bench/peer_ezdxf_r12.py <source points> <drawing.dxf>

The streaming writer has no blocks, so each point's block reference becomes a
CIRCLE of the marker radius on layer "Points"; the name and the elevation are
TEXTs on "PointsName" and "PointsHeight" at the places korvala uses (drawing
x = point Y, y = point X + 0.8 for the name, X - 0.3 for the elevation),
heights 0.98, radius 0.30. Only the drawing is written: no backup, working
or intermediate files.
"""
import sys

from ezdxf.addons.r12writer import r12writer

NAME_HEIGHT = 0.98
ELEVATION_HEIGHT = 0.98
MARKER_RADIUS = 0.30


def main():
    source, drawing = sys.argv[1], sys.argv[2]
    with open(source, encoding="utf-8", errors="surrogateescape") as points, \
            r12writer(drawing) as dxf:
        next(points)  # header line
        for line in points:
            words = line.split()
            if len(words) < 4:
                continue
            name = " ".join(words[:-3])
            x, y, z = (float(w) for w in words[-3:])
            dxf.add_circle((y, x), radius=MARKER_RADIUS, layer="Points")
            dxf.add_text(name, insert=(y, x + 0.8), height=NAME_HEIGHT, layer="PointsName")
            dxf.add_text("%.2f" % z, insert=(y, x - 0.3), height=ELEVATION_HEIGHT,
                         layer="PointsHeight")


if __name__ == "__main__":
    main()
