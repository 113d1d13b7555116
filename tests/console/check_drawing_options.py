#!/usr/bin/python3
"""Drawing options through korvala-cli, read back by ezdxf and by GDAL.

Each point file is converted four times: flat (the drawing as ever), with
--3d, with --attributes and with both. The flat drawing is the reference:
- --3d changes nothing but the z lines of the references and texts, which
  hold the point's elevation;
- --attributes gives each reference NAME, ELEV and CODE attributes with the
  flat texts' values less their leading blank, their heights and layers,
  a blank to the right of their places (check_attribute_glyphs.py renders
  both), and no loose text;
- every drawing is R12 in ANSI_1251 and audits clean in ezdxf;
- GDAL (ogr2ogr) reads each reference as a point with its z, and takes the
  attributes out as a table.

    check_drawing_options.py <korvala-cli>
"""
import csv
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile

import ezdxf

CLI = os.path.abspath(sys.argv[1])
OGR2OGR = shutil.which("ogr2ogr") or "/usr/bin/ogr2ogr"
OPTIONS = [[], ["--3d"], ["--attributes"], ["--3d", "--attributes"]]
TOLERANCE = 0.0005
# A blank of txt, the font of the STANDARD style the texts take, is as wide
# as the text is high.
BLANK = 1.0

SAMPLE = ("4\r\n"
          "    pp1111 116392.604   -3861.314 218.761\r\n"
          "  vrt_1234 117656.262   -3933.068 217.119\r\n"
          "ctpp_321 117954.046   -3081.364 217.107\r\n"
          "     123 117374.396   -3271.661 217.114\r\n").encode("ascii")
CODES_UTF8 = ("Имя;X;Y;Z;Код\r\n"
              "Опора15;6172345,1;412345,6;123,456;опора ЛЭП\r\n"
              "Берёзовка;6172350,2;412340,5;-4,5;\r\n"
              "P3;6172360,25;412330,75;125,5;fence\r\n").encode("utf-8")
OLD_SHAPE_1251 = ("Имя X Y Z\r\n"
                  "Репер1 100.5 200.25 10\r\n"
                  "Угол 110.5 210.25 11.125\r\n").encode("cp1251")
FILES = [("the sample", SAMPLE), ("a CSV with codes and Cyrillic names", CODES_UTF8),
         ("the old shape in Windows-1251", OLD_SHAPE_1251)]


def points_of(doc):
    """Each reference with its point's texts by layer: loose texts are taken
    by their order on their layer, codes by their place below a reference."""
    msp = doc.modelspace()
    inserts = list(msp.query("INSERT"))
    texts = {}
    for text in msp.query("TEXT"):
        texts.setdefault(text.dxf.layer, []).append(text)
    points = []
    for i, insert in enumerate(inserts):
        own = {}
        if insert.attribs:
            for attrib in insert.attribs:
                own[attrib.dxf.layer] = (attrib.dxf.tag, attrib.dxf.text, attrib.dxf.insert, attrib.dxf.height)
        else:
            for layer in ("PointsName", "PointsHeight"):
                text = texts[layer][i]
                own[layer] = (None, text.dxf.text.strip(), text.dxf.insert, text.dxf.height)
            for text in texts.get("PointsCode", []):
                if abs(text.dxf.insert.x - insert.dxf.insert.x) < TOLERANCE and \
                        text.dxf.insert.y < insert.dxf.insert.y and "PointsCode" not in own:
                    own["PointsCode"] = (None, text.dxf.text.strip(), text.dxf.insert, text.dxf.height)
        points.append((insert, own))
    return points


def ogr_points(path):
    """The references as GDAL reads them: x, y, z and the attributes."""
    out = subprocess.run([OGR2OGR, "--config", "DXF_INLINE_BLOCKS", "FALSE", "--config", "DXF_ENCODING", "CP1251",
                          "-f", "CSV", "/vsistdout/", path, "entities", "-where", "Layer = 'Points'",
                          "-lco", "GEOMETRY=AS_XYZ"], capture_output=True, check=True)
    rows = list(csv.DictReader(io.StringIO(out.stdout.decode("utf-8"))))
    result = []
    for row in rows:
        attributes = {}
        if row.get("BlockAttributes"):
            for item in json.loads(row["BlockAttributes"]):  # "TAG value" each
                tag, _, value = item.partition(" ")
                attributes[tag] = value
        result.append((float(row["X"]), float(row["Y"]), float(row["Z"] or 0), attributes))
    return result


def convert(folder, data, options, name):
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(data)
    run = subprocess.run([CLI] + options + [name], cwd=folder, capture_output=True)
    if run.returncode != 0:
        raise RuntimeError("status %d: %s" % (run.returncode, run.stderr.decode("utf-8", "replace")))
    return path + ".dxf"


def check_file(what, data):
    problems = []

    def expect(condition, text):
        if not condition:
            problems.append("%s: %s" % (what, text))

    with tempfile.TemporaryDirectory() as folder:
        drawings = [convert(folder, data, options, "pts%d.txt" % i) for i, options in enumerate(OPTIONS)]
        with open(drawings[0], "rb") as f:
            flat_lines = f.read().split(b"\r\n")
        flat = points_of(ezdxf.readfile(drawings[0]))
        expect(len(flat) >= 2, "%d points in the flat drawing" % len(flat))
        for options, path in zip(OPTIONS, drawings):
            label = " ".join(options) or "flat"
            raised, attributed = "--3d" in options, "--attributes" in options
            doc = ezdxf.readfile(path)
            auditor = doc.audit()
            expect(not auditor.has_errors, "%s: audit errors %s" % (label, [str(e) for e in auditor.errors]))
            expect(doc.dxfversion == "AC1009" and doc.header.get("$DWGCODEPAGE") == "ANSI_1251",
                   "%s: %s %s" % (label, doc.dxfversion, doc.header.get("$DWGCODEPAGE")))
            block = doc.blocks.get("b503")
            tags = [e.dxf.tag for e in block if e.dxftype() == "ATTDEF"]
            expect(tags == (["NAME", "ELEV", "CODE"] if attributed else []), "%s: block attributes %s" % (label, tags))
            expect(bool(doc.modelspace().query("TEXT")) != attributed, "%s: loose texts" % label)
            points = points_of(doc)
            expect(len(points) == len(flat), "%s: %d points, flat %d" % (label, len(points), len(flat)))
            for (insert, own), (flat_insert, flat_own) in zip(points, flat):
                z = flat_own["PointsHeight"][1]
                elevation = float(z)
                at = insert.dxf.insert
                expect(abs(at.x - flat_insert.dxf.insert.x) < TOLERANCE
                       and abs(at.y - flat_insert.dxf.insert.y) < TOLERANCE, "%s: marker at %s" % (label, at))
                expect(abs(at.z - (elevation if raised else 0)) < 0.006, "%s: marker z %s for %s" % (label, at.z, z))
                for layer, (tag, value, place, height) in own.items():
                    expected = flat_own.get(layer, (None, "", flat_own["PointsHeight"][2], None))
                    if attributed:
                        expect(tag == {"PointsName": "NAME", "PointsHeight": "ELEV", "PointsCode": "CODE"}[layer],
                               "%s: tag %s on %s" % (label, tag, layer))
                    expect(value == expected[1], "%s: %s %r, flat %r" % (label, layer, value, expected[1]))
                    if layer in flat_own:
                        blank = BLANK * height if attributed else 0
                        expect(abs(place.x - expected[2].x - blank) < TOLERANCE
                               and abs(place.y - expected[2].y) < TOLERANCE
                               and height == expected[3], "%s: %s at %s" % (label, layer, place))
                    expect(abs(place.z - (elevation if raised else 0)) < 0.006, "%s: %s z %s" % (label, layer, place.z))
                if attributed:
                    expect(set(own) == {"PointsName", "PointsHeight", "PointsCode"}, "%s: attributes %s" % (label, own))
            if raised and not attributed:
                with open(path, "rb") as f:
                    lines = f.read().split(b"\r\n")
                changed = [i for i, (a, b) in enumerate(zip(lines, flat_lines)) if a != b]
                expect(len(lines) == len(flat_lines) and all(flat_lines[i - 1] == b"  30" for i in changed),
                       "--3d changed lines other than z")
            ogr = ogr_points(path)
            expect(len(ogr) == len(flat), "%s: GDAL read %d points" % (label, len(ogr)))
            for (x, y, z, attributes), (flat_insert, flat_own) in zip(ogr, flat):
                elevation = float(flat_own["PointsHeight"][1])
                expect(abs(x - flat_insert.dxf.insert.x) < TOLERANCE and abs(y - flat_insert.dxf.insert.y) < TOLERANCE
                       and abs(z - (elevation if raised else 0)) < 0.006, "%s: GDAL point %s %s %s" % (label, x, y, z))
                if attributed:
                    wanted = {"NAME": flat_own["PointsName"][1], "ELEV": flat_own["PointsHeight"][1],
                              "CODE": flat_own.get("PointsCode", (None, ""))[1]}
                    expect(attributes == wanted, "%s: GDAL attributes %s, wanted %s" % (label, attributes, wanted))
    return problems


def main():
    problems = []
    for what, data in FILES:
        try:
            problems += check_file(what, data)
        except Exception as e:  # noqa: BLE001 - every failure is a problem of the case
            problems.append("%s: %s" % (what, e))
    for problem in problems:
        print(problem)
    print("%d files, %d options each, %d problems" % (len(FILES), len(OPTIONS), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
