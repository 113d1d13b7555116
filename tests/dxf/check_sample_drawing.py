"""Reads drawings of the "TEST" sample back with ezdxf: a clean audit, the
marker block, and 4 block references, 4 name texts and 4 elevation texts at
the places a CAD program would show them.

Usage: /usr/bin/python3 check_sample_drawing.py <drawing.dxf>...
"""
import sys

import ezdxf

from drawing_checks import audited

# stripped name, X, Y, Z of the sample's points, in the order of the file
POINTS = [
    ("pp1111", 116392.604, -3861.314, 218.761),
    ("vrt_1234", 117656.262, -3933.068, 217.119),
    ("ctpp_321", 117954.046, -3081.364, 217.107),
    ("123", 117374.396, -3271.661, 217.114),
]
NAME_HEIGHT, ELEVATION_HEIGHT, MARKER_RADIUS = 0.98, 0.98, 0.3
TOLERANCE = 0.0005  # the drawing keeps 3 decimals


def close(a, b):
    return abs(a - b) <= TOLERANCE


def check(doc):
    problems = audited(doc)
    expect = problems.expect
    expect(doc.dxfversion == "AC1009", "version %s" % doc.dxfversion)

    marker = list(doc.blocks.get("b503") or [])
    expect(len(marker) == 1 and marker[0].dxftype() == "CIRCLE", "marker block %s" % marker)
    if len(marker) == 1 and marker[0].dxftype() == "CIRCLE":
        expect(close(marker[0].dxf.radius, MARKER_RADIUS), "radius %s" % marker[0].dxf.radius)

    msp = doc.modelspace()
    inserts = list(msp.query("INSERT"))
    names = list(msp.query('TEXT[layer=="PointsName"]'))
    elevations = list(msp.query('TEXT[layer=="PointsHeight"]'))
    expect(len(msp) == 12, "%d entities" % len(msp))
    for kind, found in (("block references", inserts), ("name texts", names),
                        ("elevation texts", elevations)):
        expect(len(found) == 4, "%d %s" % (len(found), kind))

    # The drawing's x takes the point's Y and its y the point's X.
    for (name, x, y, z), ins, text, elevation in zip(POINTS, inserts, names, elevations):
        p = ins.dxf.insert
        expect(ins.dxf.name == "b503" and ins.dxf.layer == "Points",
               "%s: insert of %s on %s" % (name, ins.dxf.name, ins.dxf.layer))
        expect(close(p.x, y) and close(p.y, x) and p.z == 0, "%s: insert at %s" % (name, p))
        p = text.dxf.insert
        expect(close(p.x, y) and close(p.y, x + 0.8), "%s: name at %s" % (name, p))
        expect(text.dxf.text == " " + name, "%s: name text %r" % (name, text.dxf.text))
        expect(close(text.dxf.height, NAME_HEIGHT), "%s: name height %s" % (name, text.dxf.height))
        p = elevation.dxf.insert
        expect(close(p.x, y) and close(p.y, x - 0.3), "%s: elevation at %s" % (name, p))
        expect(elevation.dxf.text == " %.2f" % z, "%s: elevation text %r" % (name, elevation.dxf.text))
        expect(close(elevation.dxf.height, ELEVATION_HEIGHT),
               "%s: elevation height %s" % (name, elevation.dxf.height))
    return problems


def main():
    failed = False
    for path in sys.argv[1:]:
        problems = check(ezdxf.readfile(path))
        for p in problems:
            print("FAIL %s: %s" % (path, p))
        failed = failed or bool(problems)
        if not problems:
            print("ok: %s" % path)
    return 1 if failed or len(sys.argv) < 2 else 0


if __name__ == "__main__":
    sys.exit(main())
