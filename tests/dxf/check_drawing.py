"""Reads a drawing of WriteDxfDocument back with ezdxf and checks what a CAD
program would see: a clean audit, the marker block, and every point's three
entities on their layers at their places.

Usage: /usr/bin/python3 check_drawing.py <write_drawing executable>
"""
import os
import subprocess
import sys
import tempfile

import ezdxf

from drawing_checks import audited

# name field, X, Y, Z (the working point file's order)
POINTS = [
    ("  pp1111", 116392.604, -3861.314, 218.761),
    ("     A12", 512.25, -37.5, 7.1),
    ("ABCDEFGH", 1163920.604, 12345678.912, 1000.0),
    ("   a b  ", -100000.5, 0.0, -12.5),
    ("        ", 1.0, 2.0, 3.0),
]
NAME_HEIGHT, ELEVATION_HEIGHT, MARKER_RADIUS = 0.98, 1.5, 0.3
TOLERANCE = 0.0005  # the drawing keeps 3 decimals


def working_file(points):
    lines = ["     %d" % len(points)]
    for name, x, y, z in points:
        # One blank before every number keeps wide values apart.
        lines.append("%s %.3f %.3f %.3f" % (name, x, y, z))
    return "".join(line + "\r\n" for line in lines).encode("ascii")


def close(a, b):
    return abs(a - b) <= TOLERANCE


def check(doc):
    problems = audited(doc)
    expect = problems.expect
    expect(doc.dxfversion == "AC1009", "version %s" % doc.dxfversion)
    expect(doc.header.get("$ACADVER") == "AC1009", "$ACADVER %s" % doc.header.get("$ACADVER"))
    expect(doc.header.get("$DWGCODEPAGE") == "ANSI_1251",
           "$DWGCODEPAGE %s" % doc.header.get("$DWGCODEPAGE"))

    user_blocks = [b.name for b in doc.blocks if not b.name.startswith("*")]
    expect(user_blocks == ["b503"], "blocks %s" % user_blocks)
    marker = list(doc.blocks.get("b503"))
    expect(len(marker) == 1 and marker[0].dxftype() == "CIRCLE", "marker %s" % marker)
    if marker and marker[0].dxftype() == "CIRCLE":
        circle = marker[0]
        expect(close(circle.dxf.radius, MARKER_RADIUS), "radius %s" % circle.dxf.radius)
        expect(circle.dxf.layer == "Block_layer", "circle layer %s" % circle.dxf.layer)

    msp = doc.modelspace()
    inserts = list(msp.query('INSERT[layer=="Points"]'))
    names = list(msp.query('TEXT[layer=="PointsName"]'))
    heights = list(msp.query('TEXT[layer=="PointsHeight"]'))
    expect(len(msp) == 3 * len(POINTS), "%d entities" % len(msp))
    for kind, found in (("INSERT", inserts), ("name TEXT", names), ("elevation TEXT", heights)):
        expect(len(found) == len(POINTS), "%d %s" % (len(found), kind))

    for i, (name, x, y, z) in enumerate(POINTS):
        if i < len(inserts):
            ins = inserts[i]
            expect(ins.dxf.name == "b503", "insert %d block %s" % (i, ins.dxf.name))
            p = ins.dxf.insert
            expect(close(p.x, y) and close(p.y, x) and p.z == 0, "insert %d at %s" % (i, p))
            expect(abs(ins.dxf.rotation) < 1e-9, "insert %d rotation %s" % (i, ins.dxf.rotation))
        if i < len(names):
            text = names[i]
            p = text.dxf.insert
            expect(close(p.x, y) and close(p.y, x + 0.8), "name %d at %s" % (i, p))
            expect(text.dxf.text == " " + name.strip(), "name %d text %r" % (i, text.dxf.text))
            expect(close(text.dxf.height, NAME_HEIGHT), "name %d height %s" % (i, text.dxf.height))
        if i < len(heights):
            text = heights[i]
            p = text.dxf.insert
            expect(close(p.x, y) and close(p.y, x - 0.3), "elevation %d at %s" % (i, p))
            expect(text.dxf.text == " %5.2f" % z, "elevation %d text %r" % (i, text.dxf.text))
            expect(close(text.dxf.height, ELEVATION_HEIGHT),
                   "elevation %d height %s" % (i, text.dxf.height))
    return problems


def main():
    writer = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "00.txt")
        drawing = os.path.join(work, "01.txt")
        with open(source, "wb") as f:
            f.write(working_file(POINTS))
        subprocess.run([writer, source, drawing, str(NAME_HEIGHT), str(ELEVATION_HEIGHT),
                        str(MARKER_RADIUS)], check=True)
        problems = check(ezdxf.readfile(drawing))
    for p in problems:
        print("FAIL:", p)
    if problems:
        return 1
    print("ok: %d points read back" % len(POINTS))
    return 0


if __name__ == "__main__":
    sys.exit(main())
