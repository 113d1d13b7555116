"""Reads back with ezdxf the point names of drawings made from the same four
points in every encoding of a source point file: Cyrillic letters must come
out as the same letters, and a character that Windows-1251 lacks through its
\\U+XXXX escape. Then files whose Windows-1251 bytes are also valid UTF-8
("Т№1" is D2 B9 31): the file as a whole decides, so they stay what they are.

Usage: /usr/bin/python3 check_names.py <normalise_and_export executable>
"""
import os
import subprocess
import sys
import tempfile

import ezdxf

POINTS = [
    ("Пункт1", 116392.604, -3861.314, 218.761),
    ("Репер№5", 117656.262, -3933.068, 217.119),
    ("ΩN", 117954.046, -3081.364, 217.107),
    ("pp1111", 117374.396, -3271.661, 217.114),
]

def points(*names):
    return [(name, 100.0 + k, 200.0 + k, 10.5) for k, name in enumerate(names)]


# name of the case, Python codec, byte-order mark, points
CASES = [
    ("Windows-1251", "cp1251", b"", POINTS),
    ("UTF-8", "utf-8", b"", POINTS),
    ("UTF-8 with mark", "utf-8", b"\xef\xbb\xbf", POINTS),
    ("UTF-16 LE", "utf-16-le", b"\xff\xfe", POINTS),
    ("UTF-16 BE", "utf-16-be", b"\xfe\xff", POINTS),
    ("Windows-1251 Т№1 alone", "cp1251", b"", points("Т№1")),
    ("Windows-1251 Т№1 К№5 Пункт1", "cp1251", b"", points("Т№1", "К№5", "Пункт1")),
    ("Windows-1251 Р№2 Пункт1", "cp1251", b"", points("Р№2", "Пункт1")),
    ("UTF-8 Т№1 К№5 Пункт1 Ω7", "utf-8", b"", points("Т№1", "К№5", "Пункт1", "Ω7")),
    # Only characters Windows-1251 lacks: the mark alone says UTF-8.
    ("UTF-8 with mark Ω7 alone", "utf-8", b"\xef\xbb\xbf", points("Ω7")),
    ("UTF-16 LE Ω7 Σ2", "utf-16-le", b"\xff\xfe", points("Ω7", "Σ2")),
]


def source_file(codec, mark, points):
    lines = [str(len(points))] + ["  %s %.3f %.3f %.3f" % point for point in points]
    text = "".join(line + "\r\n" for line in lines)
    if codec == "cp1251":
        # The code page has no Ω: such a file can only hold the drawing's escape.
        text = text.replace("Ω", "\\U+03A9")
    return mark + text.encode(codec)


def expected_name(name, codec):
    """The name as the working file keeps it: 8 letters in every encoding."""
    return name[:8]


def check(case, codec, mark, points, driver, work):
    problems = []
    source = os.path.join(work, "pts.txt")
    with open(source, "wb") as f:
        f.write(source_file(codec, mark, points))
    subprocess.run([driver, source], cwd=work, check=True)
    drawing = source + ".dxf"
    with open(drawing, "rb") as f:
        raw = f.read()
    # Ω stands in the file as its escape, in every case.
    if any("Ω" in p[0] for p in points) and b"\\U+03A9" not in raw:
        problems.append("%s: no \\U+03A9 escape in the drawing" % case)

    doc = ezdxf.readfile(drawing)
    auditor = doc.audit()
    if auditor.has_errors:
        problems.append("%s: audit errors %s" % (case, [str(e) for e in auditor.errors]))
    if doc.header.get("$DWGCODEPAGE") != "ANSI_1251":
        problems.append("%s: code page %s" % (case, doc.header.get("$DWGCODEPAGE")))
    # ezdxf 0.18's readfile decodes the texts in the code page but leaves
    # \U+XXXX as it stands (only its recover reader expands it): expand here.
    names = [ezdxf.decode_dxf_unicode(t.dxf.text)
             for t in doc.modelspace().query('TEXT[layer=="PointsName"]')]
    expected = [" " + expected_name(name, codec) for name, _, _, _ in points]
    if names != expected:
        problems.append("%s: names %r, expected %r" % (case, names, expected))
    return problems


def main():
    driver = os.path.abspath(sys.argv[1])
    problems = []
    for case, codec, mark, points in CASES:
        with tempfile.TemporaryDirectory() as work:
            problems += check(case, codec, mark, points, driver, work)
    for p in problems:
        print("FAIL:", p)
    if problems:
        return 1
    print("ok: names read back from %d point files" % len(CASES))
    return 0


if __name__ == "__main__":
    sys.exit(main())
