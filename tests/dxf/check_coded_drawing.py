"""Draws a few hundred coded points with a code table and reads the drawing
back as CAD and GIS programs do: ezdxf (a clean audit, the layers with their
colours, one block per symbol, every reference on its code's layer as its
code's symbol, every polyline's vertices in order and its closed flag) and
GDAL's ogrinfo (every line a LINESTRING Z through its points, closed ones
back to their first, at the points' elevations where the drawing is in
space).

Usage: /usr/bin/python3 check_coded_drawing.py <write_drawing executable>
"""
import os
import random
import re
import subprocess
import sys
import tempfile

import ezdxf

from drawing_checks import audited

TABLE = """# таблица кодов
code;layer;colour;symbol;line
EP;Край дороги;1;circle;line
BLD;Здания;5;square;area
ЗАБ;Заборы;3;cross;line
TREE;Деревья;94;triangle;point
K;Kerb (old);2;;line
н;;;;begin
з;;;;close
"""
LAYERS = {"EP": ("Край_дороги", 1, "KRV_CIRCLE"), "BLD": ("Здания", 5, "KRV_SQUARE"),
          "ЗАБ": ("Заборы", 3, "KRV_CROSS"), "TREE": ("Деревья", 94, "KRV_TRIANGLE"),
          "K": ("Kerb_old_", 2, "KRV_CIRCLE")}
TOLERANCE = 0.0005


def sequences(rng):
    """Runs of (code, field) whose order holds, and the lines they make:
    (code, [indexes into the run], closed)."""
    runs = []
    for string in (1, 2):
        runs.append(([("EP", "EP%d" % string)] * 40, [("EP", list(range(40)), False)]))
    buildings = []
    lines = []
    for b in range(10):
        start = len(buildings)
        buildings += [("BLD", "BLD B")] + [("BLD", "BLD")] * 3
        lines.append(("BLD", list(range(start, start + 4)), True))
    runs.append((buildings, lines))
    fence = [("ЗАБ", "ЗАБ1 н")] + [("ЗАБ", "заб1")] * 8 + [("ЗАБ", "ЗАБ01 З")]
    runs.append((fence, [("ЗАБ", list(range(10)), True)]))
    runs.append(([("K", "k")] * 25, [("K", list(range(25)), False)]))
    runs.append(([("TREE", "TREE")] * 50, []))
    runs.append(([(None, "XYZ")] * 10, []))
    runs.append(([(None, "")] * 20, []))
    runs.append(([("EP", "EP9")], []))  # one point: no line
    return runs


def make_points(rng):
    """Points in file order (name, x, y, z, code, field) and the lines by
    point index."""
    runs = sequences(rng)
    # Interleave the runs at random, each in its own order.
    order = [r for r, (run, _) in enumerate(runs) for _ in run]
    rng.shuffle(order)
    taken = [0] * len(runs)
    where = [[None] * len(run) for run, _ in runs]
    points = []
    for r in order:
        code, field = runs[r][0][taken[r]]
        where[r][taken[r]] = len(points)
        taken[r] += 1
        x = round(rng.uniform(-50000, 50000), 3)
        y = round(rng.uniform(-50000, 50000), 3)
        z = round(rng.uniform(-100, 900), 3)
        points.append(("P%d" % (len(points) + 1), x, y, z, code, field))
    lines = []
    for r, (_, run_lines) in enumerate(runs):
        for code, indexes, closed in run_lines:
            lines.append((code, [where[r][i] for i in indexes], closed))
    return points, lines


def working_file(points):
    rows = ["     %d" % len(points)]
    for name, x, y, z, _, field in points:
        rows.append("%8s %.3f %.3f %.3f %s" % (name, x, y, z, field))
    return "".join(row.rstrip() + "\r\n" for row in rows).encode("utf-8")


def close(a, b):
    return abs(a - b) <= TOLERANCE


def check(doc, points, lines, in_space, attributes):
    problems = audited(doc)
    expect = problems.expect
    for code, (layer, colour, _) in LAYERS.items():
        expect(doc.layers.has_entry(layer), "no layer %s" % layer)
        if doc.layers.has_entry(layer):
            expect(doc.layers.get(layer).color == colour, "layer %s colour %s" % (layer, doc.layers.get(layer).color))
    for name in ("KRV_CIRCLE", "KRV_CROSS", "KRV_SQUARE", "KRV_TRIANGLE"):
        block = doc.blocks.get(name)
        expect(block is not None, "no block %s" % name)
        if block is None:
            continue
        shapes = [e for e in block if e.dxftype() != "ATTDEF"]
        expect(shapes and all(e.dxf.layer == "0" and e.dxf.color == 256 for e in shapes),
               "block %s: %s" % (name, [(e.dxftype(), e.dxf.layer, e.dxf.color) for e in shapes]))
        tags = sorted(e.dxf.tag for e in block if e.dxftype() == "ATTDEF")
        expect(tags == (["CODE", "ELEV", "NAME"] if attributes else []), "block %s tags %s" % (name, tags))

    msp = doc.modelspace()
    inserts = msp.query("INSERT")
    expect(len(inserts) == len(points), "%d references for %d points" % (len(inserts), len(points)))
    for insert, (name, x, y, z, code, _) in zip(inserts, points):
        layer, _, block = LAYERS[code] if code else ("Points", 0, "b503")
        at = insert.dxf.insert
        if not (insert.dxf.layer == layer and insert.dxf.name == block and close(at.x, y) and close(at.y, x)
                and close(at.z, z if in_space else 0)):
            problems.append("%s: reference %s %s at %s" % (name, insert.dxf.layer, insert.dxf.name, at))
        if attributes:
            values = {a.dxf.tag: a.dxf.text for a in insert.attribs}
            expect(values.get("NAME") == name, "%s: attributes %s" % (name, values))

    polylines = msp.query("POLYLINE")
    expect(len(polylines) == len(lines), "%d polylines for %d lines" % (len(polylines), len(lines)))
    by_first = {}
    for p in polylines:
        vertices = [v.dxf.location for v in p.vertices]
        if vertices:
            by_first[(round(vertices[0].x, 3), round(vertices[0].y, 3))] = p
    for code, indexes, closed in lines:
        first = points[indexes[0]]
        p = by_first.get((round(first[2], 3), round(first[1], 3)))
        if p is None:
            problems.append("no line of %s from %s" % (code, first[0]))
            continue
        expect(p.dxf.layer == LAYERS[code][0], "line of %s on %s" % (code, p.dxf.layer))
        expect(p.is_closed == closed, "line of %s from %s closed: %s" % (code, first[0], p.is_closed))
        expect(p.is_3d_polyline == in_space and p.is_2d_polyline != in_space,
               "line of %s: 3D %s" % (code, p.is_3d_polyline))
        vertices = [v.dxf.location for v in p.vertices]
        expect(len(vertices) == len(indexes), "line of %s: %d vertices for %d points"
               % (code, len(vertices), len(indexes)))
        for v, i in zip(vertices, indexes):
            _, x, y, z, _, _ = points[i]
            if not (close(v.x, y) and close(v.y, x) and close(v.z, z if in_space else 0)):
                problems.append("line of %s: vertex %s for %s" % (code, v, points[i][0]))
                break
    if not attributes:
        texts = msp.query("TEXT[layer=='PointsName']")
        expect(len(texts) == len(points), "%d names for %d points" % (len(texts), len(points)))
    return problems


def gdal_lines(path):
    """Every LINESTRING GDAL reads, as its kind and its vertices."""
    out = subprocess.run(["ogrinfo", "-ro", "-al", path], capture_output=True, text=True, check=True).stdout
    found = []
    for kind, coordinates in re.findall(r"^\s*(LINESTRING(?: Z)?) \(([^)]*)\)", out, re.MULTILINE):
        found.append((kind, [tuple(float(c) for c in v.split()) for v in coordinates.split(",")]))
    return found


def check_gdal(found, points, lines, in_space):
    """Each line of the codes among GDAL's linestrings, its vertices in
    order, a closed one with its first repeated, at its elevations in
    space."""
    problems = []
    for code, indexes, closed in lines:
        wanted = [(points[i][2], points[i][1], points[i][3] if in_space else 0) for i in indexes]
        if closed:
            wanted.append(wanted[0])
        if not any(len(v) == len(wanted) and all(len(a) == 3 and all(close(p, q) for p, q in zip(a, b))
                                                 for a, b in zip(v, wanted))
                   for kind, v in found if kind == "LINESTRING Z"):
            problems.append("GDAL: no LINESTRING Z of %s from %s" % (code, points[indexes[0]][0]))
    return problems


def main():
    writer = sys.argv[1]
    rng = random.Random("coded")
    points, lines = make_points(rng)
    failed = False
    with tempfile.TemporaryDirectory() as work:
        table = os.path.join(work, "codes.csv")
        with open(table, "w", encoding="utf-8") as f:
            f.write(TABLE)
        source = os.path.join(work, "list.txt")
        with open(source, "wb") as f:
            f.write(working_file(points))
        for options in ([], ["--3d"], ["--attributes"], ["--3d", "--attributes"]):
            drawing = os.path.join(work, "drawing.dxf")
            subprocess.run([writer, source, drawing, "0.98", "0.98", "0.3", "--codes", table] + options, check=True)
            in_space = "--3d" in options
            problems = check(ezdxf.readfile(drawing), points, lines, in_space, "--attributes" in options)
            problems += check_gdal(gdal_lines(drawing), points, lines, in_space)
            print("%s: %d points, %d lines, %s" % (" ".join(options) or "flat", len(points), len(lines),
                                                    "ok" if not problems else "%d problems" % len(problems)))
            for problem in problems[:20]:
                print("  " + problem)
            failed = failed or bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
