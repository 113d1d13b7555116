#!/usr/bin/python3
"""Attributes whose glyphs stand where the flat drawing's texts' glyphs do.

Each point file is converted flat, with --attributes and with --3d
--attributes. ezdxf's drawing front end renders every drawing into a back
end that draws each line of text as CAD does in the drawing's font: the
texts name no style, so they take STANDARD, whose font is txt. The back end
draws in a shape font with txt's metrics: capitals 6 units high, a blank
that moves the pen 6 units, and every other character a box 4 units wide
from the left end of its 6 units, so a run of glyphs shows where its first
character starts, where its last ends, its baseline and its top. A loose
text's value starts with a blank, an attribute's does not; for each point
its name, elevation and code must cover the same extents in all three
drawings.

The marker block's attribute definitions must stand where the references'
attributes stand, relative to the reference, with the same heights: CAD
places the attributes of a reference inserted anew there.

    check_attribute_glyphs.py <korvala-cli>
"""
import os
import subprocess
import sys
import tempfile

import ezdxf
from ezdxf import path, shapefile
from ezdxf.addons.drawing.backend import Backend
from ezdxf.addons.drawing.frontend import Frontend
from ezdxf.addons.drawing.properties import RenderContext
from ezdxf.math import Matrix44
from ezdxf.tools.fonts import FontMeasurements

CLI = os.path.abspath(sys.argv[1])
# Drawing units: the coordinates are written in thousandths.
TOLERANCE = 0.001
TEXT_LAYERS = ("PointsName", "PointsHeight", "PointsCode")

# txt's header (capitals 6 units above the baseline, descenders 2 below)
# and its blank, as its shape file has them; each other character a box.
TXT_METRICS = b"*UNIFONT,6,txt metrics\n6,2,2,0,0,0\n*00020,7,spc\n2,060,14,8,(-6,-8),0\n"
BOX = b"1,040,064,048,06C,2,060,0"

NEGATIVE = ("3\r\n"
            "      P1     100.000     200.000 -12.100\r\n"
            "  vrt_12     110.250     205.500  -0.500\r\n"
            "     123     120.000     210.125 218.761\r\n").encode("ascii")
CODES_UTF8 = ("Имя;X;Y;Z;Код\r\n"
              "Опора15;6172345,1;412345,6;-123,456;опора ЛЭП\r\n"
              "Берёзовка;6172350,2;412340,5;-4,5;\r\n"
              "P3;6172360,25;412330,75;125,5;fence\r\n").encode("utf-8")
OLD_SHAPE_1251 = ("Имя X Y Z\r\n"
                  "Репер1 100.5 -0.98 10\r\n"
                  "Угол 110.5 210.25 -11.125\r\n").encode("cp1251")
# Point file, heights (name, elevation): heights that differ show a blank
# taken at the other text's height.
CASES = [
    ("negative elevations", NEGATIVE, []),
    ("negative elevations, texts of two heights", NEGATIVE, ["--name-height", "1.5", "--elevation-height", "0.75"]),
    ("a CSV with codes and Cyrillic names", CODES_UTF8, ["--name-height", "2.25", "--elevation-height", "1.1"]),
    ("the old shape in Windows-1251", OLD_SHAPE_1251, ["--name-height", "0.5", "--elevation-height", "3"]),
]
OPTIONS = [[], ["--attributes"], ["--3d", "--attributes"]]


class GlyphExtents(Backend):
    """Draws nothing but measures each line of text in txt's metrics: the
    extents of its glyphs, by layer, in the order drawn."""

    def __init__(self):
        super().__init__()
        self.font = shapefile.shp_load(TXT_METRICS)
        self.runs = {}
        self.styles = set()

    def glyphs(self, text):
        for number in set(map(ord, text)) - set(self.font.shapes):
            self.font.parse_ascii_records([(b"*%05X,8,box" % number, BOX)])
        return self.font.render_text(text)

    def draw_text(self, text, transform, properties, cap_height):
        entity = self.current_entity
        self.styles.add(entity.dxf.get("style", "STANDARD").upper())
        to_drawing = Matrix44.scale(cap_height / self.font.cap_height) @ transform
        points = [v for sub in self.glyphs(text).sub_paths() if len(sub)
                  for v in path.transform_paths([sub], to_drawing)[0].control_vertices()]
        if points:
            extents = (min(p.x for p in points), min(p.y for p in points),
                       max(p.x for p in points), max(p.y for p in points))
            self.runs.setdefault(entity.dxf.layer, []).append((text, extents))

    def get_font_measurements(self, cap_height, font=None):
        unit = cap_height / self.font.cap_height
        return FontMeasurements(0, cap_height, 4 * unit, self.font.descender * unit)

    def get_text_line_width(self, text, cap_height, font=None):
        return 6 * len(text) * cap_height / self.font.cap_height

    def set_background(self, color):
        pass

    def draw_point(self, pos, properties):
        pass

    def draw_line(self, start, end, properties):
        pass

    def draw_filled_polygon(self, points, properties):
        pass

    def clear(self):
        pass


def render(doc):
    backend = GlyphExtents()
    Frontend(RenderContext(doc), backend).draw_layout(doc.modelspace(), finalize=True)
    return backend


def convert(folder, data, options, name):
    path_ = os.path.join(folder, name)
    with open(path_, "wb") as f:
        f.write(data)
    run = subprocess.run([CLI] + options + [name], cwd=folder, capture_output=True)
    if run.returncode != 0:
        raise RuntimeError("status %d: %s" % (run.returncode, run.stderr.decode("utf-8", "replace")))
    return path_ + ".dxf"


def shown(extents):
    return "left %.3f baseline %.3f right %.3f top %.3f" % extents


def check_case(what, data, heights):
    problems = []

    def expect(condition, text):
        if not condition:
            problems.append("%s: %s" % (what, text))

    deviations = []
    with tempfile.TemporaryDirectory() as folder:
        drawings = [convert(folder, data, heights + options, "pts%d.txt" % i) for i, options in enumerate(OPTIONS)]
        docs = [ezdxf.readfile(d) for d in drawings]
        rendered = [render(doc) for doc in docs]
        flat = rendered[0]
        # The texts take STANDARD, and STANDARD's font is txt.
        style = docs[0].styles.get("STANDARD")
        expect(style is not None and style.dxf.font.lower() in ("txt", "txt.shx"), "STANDARD's font is not txt")
        for options, doc, drawing in zip(OPTIONS[1:], docs[1:], rendered[1:]):
            label = " ".join(options)
            expect(drawing.styles == flat.styles == {"STANDARD"}, "%s: styles %s" % (label, drawing.styles))
            expect(not doc.modelspace().query("TEXT"), "%s: loose texts" % label)
            for layer in TEXT_LAYERS:
                texts, flat_texts = drawing.runs.get(layer, []), flat.runs.get(layer, [])
                expect(len(texts) == len(flat_texts) and (texts or layer == "PointsCode"),
                       "%s: %d texts on %s, flat %d" % (label, len(texts), layer, len(flat_texts)))
                for (text, extents), (flat_text, flat_extents) in zip(texts, flat_texts):
                    deviation = max(abs(a - b) for a, b in zip(extents, flat_extents))
                    deviations.append(deviation)
                    expect(deviation < TOLERANCE, "%s: %s %r at %s, flat %r at %s" % (
                        label, layer, text, shown(extents), flat_text, shown(flat_extents)))

            # Where CAD puts a reference's attributes: the definitions'
            # places relative to the reference.
            definitions = {e.dxf.tag: e for e in doc.blocks.get("b503") if e.dxftype() == "ATTDEF"}
            for insert in doc.modelspace().query("INSERT"):
                for attrib in insert.attribs:
                    definition = definitions.get(attrib.dxf.tag)
                    expect(definition is not None, "%s: no definition of %s" % (label, attrib.dxf.tag))
                    if definition is None:
                        continue
                    offset = attrib.dxf.insert - insert.dxf.insert
                    place = definition.dxf.insert
                    expect(abs(offset.x - place.x) < TOLERANCE and abs(offset.y - place.y) < TOLERANCE
                           and attrib.dxf.height == definition.dxf.height and attrib.dxf.layer == definition.dxf.layer,
                           "%s: %s at %s from its reference, its definition at %s" % (
                               label, attrib.dxf.tag, offset, place))
    return problems, deviations


def main():
    problems = []
    largest = 0.0
    for what, data, heights in CASES:
        try:
            found, deviations = check_case(what, data, heights)
            problems += found
            largest = max([largest] + deviations)
        except Exception as e:  # noqa: BLE001 - every failure is a problem of the case
            problems.append("%s: %s" % (what, e))
    for problem in problems:
        print(problem)
    print("%d point files, largest glyph deviation %.4f, %d problems" % (len(CASES), largest, len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
