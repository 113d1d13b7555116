#!/usr/bin/python3
"""Point names through korvala-cli: the list's name field and the drawing.

Each case is a small point file, the options, the names the list and the
drawing must have (in file order), the width of the list's name field in
characters, and texts standard error must hold. The list is checked
column by column as an editor shows it: the name right-aligned in its
field of characters, a blank after it. The drawing is read back by ezdxf.
A second run over the saved list must give the same list and drawing.

    check_point_names.py <korvala-cli>
"""
import os
import subprocess
import sys
import tempfile

import ezdxf

CLI = os.path.abspath(sys.argv[1])


def encoded(text, codec):
    if codec == "utf-16":
        return b"\xff\xfe" + text.encode("utf-16-le")
    return text.encode(codec)


def old_shape(names, codec="utf-8"):
    lines = ["%d" % len(names)] + ["%s %d.5 %d.25 %d" % (name, 100 + k, 200 + k, 10 + k) for k, name in enumerate(names)]
    return encoded("".join(line + "\r\n" for line in lines), codec)


def semicolons(names, codec="utf-8"):
    lines = ["Имя;X;Y;Z"] + ["%s;%d,5;%d,25;%d" % (name, 100 + k, 200 + k, 10 + k) for k, name in enumerate(names)]
    return encoded("".join(line + "\r\n" for line in lines), codec)


def gsi16(names):
    lines = ["*110%03d+%16s 81..00+%016d 82..00+%016d 83..00+%016d " % (k + 1, name, 200250 + 1000 * k,
                                                                     100500 + 1000 * k, 10000 + 1000 * k)
             for k, name in enumerate(names)]
    return "".join(line + "\r\n" for line in lines).encode("ascii")


CYRILLIC = ["Опора", "Опора1", "Опора15", "Опора016", "Березовка"]
ASCII = ["STATION01", "STATION02", "CP1001-A12", "CP1001-A13", "ABCDEFGHIJKLMNOP"]
LONG = "Берёзовка-Северная-2-репер-глубинный"  # 36 letters

# what, file bytes, its codec, options, names in the list and drawing, field
# width, texts of standard error
CASES = [
    ("Cyrillic of 5 to 8 letters in UTF-8: whole; 9 cut to 8", old_shape(CYRILLIC), "utf-8", [],
     ["Опора", "Опора1", "Опора15", "Опора016", "Березовк"], 8,
     ['pts.txt:6: warning: "Березовка" cut to "Березовк"', "1 name cut to 8 characters; --name-width 9 keeps them whole"]),
    ("the same in UTF-16", old_shape(CYRILLIC, "utf-16"), "utf-16", [],
     ["Опора", "Опора1", "Опора15", "Опора016", "Березовк"], 8, ['"Березовка" cut to "Березовк"']),
    ("the same in Windows-1251, byte for byte as ever", old_shape(CYRILLIC, "cp1251"), "cp1251", [],
     ["Опора", "Опора1", "Опора15", "Опора016", "Березовк"], 8, ['"Березовка" cut to "Березовк"']),
    ("ASCII of 9 to 16 bytes: cut to 8, and names the cut makes alike are repeated", old_shape(ASCII), "utf-8", [],
     ["STATION0", "STATION0", "CP1001-A", "CP1001-A", "ABCDEFGH"], 8,
     ['pts.txt:2: warning: "STATION01" cut to "STATION0"', 'pts.txt:5: warning: "CP1001-A13" cut to "CP1001-A"',
      "5 names cut to 8 characters; --name-width 16 keeps them whole",
      'warning: point name "STATION0" is on lines 2, 3', 'warning: point name "CP1001-A" is on lines 4, 5']),
    ("the same with a field of 16: whole", old_shape(ASCII), "utf-8", ["--name-width", "16"], ASCII, 16, []),
    ("Cyrillic with a field of 16", old_shape(CYRILLIC + [LONG]), "utf-8", ["--name-width", "16"],
     CYRILLIC + [LONG[:16]], 16, ['"%s" cut to "%s"' % (LONG, LONG[:16]), "--name-width 32 keeps the most of them"]),
    ("a field of 32 in Windows-1251", old_shape(CYRILLIC + [LONG], "cp1251"), "cp1251", ["--name-width", "32"],
     CYRILLIC + [LONG[:32]], 32, ['"%s" cut to "%s"' % (LONG, LONG[:32]), "--name-width 32 keeps the most of them"]),
    ("a CSV keeps its names whole: the field as wide as the longest", semicolons(ASCII + CYRILLIC), "utf-8", [],
     ASCII + CYRILLIC, 16, []),
    ("a CSV in Windows-1251", semicolons(CYRILLIC, "cp1251"), "cp1251", [], CYRILLIC, 9, []),
    ("a CSV keeps 32 letters and tells the cut", semicolons(["P1", LONG]), "utf-8", [], ["P1", LONG[:32]], 32,
     ['pts.txt:3: warning: "%s" cut to "%s"' % (LONG, LONG[:32])]),
    ("GSI-16 point ids of 16 characters", gsi16(["PT12345678901234", "PT12345678901235", "0000000000000007"]),
     "ascii", [], ["PT12345678901234", "PT12345678901235", "7"], 16, []),
]


def list_names(data, codec, width):
    """The names of the list's point lines, each from its field of `width`
    characters, and the lines whose field is not so."""
    text = data.decode("utf-16" if codec == "utf-16" else codec)
    lines = text.split("\r\n")
    names, problems = [], []
    for line in lines[1:]:
        if not line:
            continue
        field, after = line[:width], line[width:width + 1]
        if after != " " or field != field.rstrip() or (field.strip() and not field.endswith(field.strip())):
            problems.append("line %r has no name field of %d characters" % (line, width))
        names.append(field.strip())
    return names, problems


def drawing_names(path):
    doc = ezdxf.readfile(path)
    return [e.dxf.text.strip() for e in doc.modelspace() if e.dxftype() == "TEXT" and e.dxf.layer == "PointsName"]


def run(folder, options):
    return subprocess.run([CLI] + options + ["pts.txt"], cwd=folder, capture_output=True)


def check(what, data, codec, options, names, width, messages):
    problems = []
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "pts.txt")
        with open(source, "wb") as f:
            f.write(data)
        first = run(folder, options)
        err = first.stderr.decode("utf-8", "replace")
        if first.returncode != 0:
            return ["%s: status %d: %s" % (what, first.returncode, err)]
        for message in messages:
            if message not in err:
                problems.append("standard error lacks %r in %r" % (message, err))
        if not messages and "cut to" in err:
            problems.append("a cut told: %r" % err)
        with open(source, "rb") as f:
            listed = f.read()
        with open(source + ".dxf", "rb") as f:
            drawing = f.read()
        read, wrong = list_names(listed, "utf-8" if codec == "ascii" else codec, width)
        problems += wrong
        if read != names:
            problems.append("list names %r, expected %r" % (read, names))
        drawn = drawing_names(source + ".dxf")
        if drawn != names:
            problems.append("drawing names %r, expected %r" % (drawn, names))
        # The list converted again, without the options: the same list and
        # drawing, the original still in the backup.
        again = run(folder, [])
        with open(source, "rb") as f, open(source + ".dxf", "rb") as g, open(source + ".bak", "rb") as h:
            if (f.read(), g.read()) != (listed, drawing):
                problems.append("a second conversion changed the list or the drawing")
            if h.read().replace(b"\r\n", b"\n") != data.replace(b"\r\n", b"\n"):
                problems.append("the backup is no longer the original")
        if again.returncode != 0:
            problems.append("second run: status %d" % again.returncode)
    return ["%s: %s" % (what, p) for p in problems]


def main():
    problems = []
    for case in CASES:
        problems += check(*case)
    for problem in problems:
        print(problem)
    print("%d cases, %d problems" % (len(CASES), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
