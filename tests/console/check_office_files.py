#!/usr/bin/python3
"""Thousands of point files as offices write them, through korvala-cli.

office_files.py makes each file with the points it means and the lines it
damaged on purpose. Every file must either convert to exactly its points (a
damaged line may go missing only when bad lines were to be skipped, and
every damaged line must be named on standard error), or be refused with
each damaged line named; an undamaged file may be refused only where it
can be read two ways, and then the message names the lines or readings.
Damaged files run both without and with --skip-bad-lines. The list is read
back by its fixed columns and the drawing by its entities (every 20th with
ezdxf as well). What the program prints must be text: UTF-8, no control
bytes, no endless lines.

    check_office_files.py <korvala-cli> [--files N] [--seed S] [--only INDEX] [--verbose]

KORVALA_OFFICE_FILES and KORVALA_OFFICE_SEED set the count and the seed as
the options do. A failure keeps, for each family, kind and problem, the
smallest failing file with its meaning and the program's output in a
folder whose path is printed; --seed and --only make that file alone
again, --verbose lists every failing file.
"""
import argparse
import codecs
import collections
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import ezdxf

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import office_files  # noqa: E402

DEFAULT_FILES = 5000
DEFAULT_SEED = "korvala"
# Files per run of the program.
BATCH = 24
# A message line longer than this is no message for a person.
LONGEST_MESSAGE = 400
EZDXF_EVERY = 20
NEAR = 0.0006


def parse_args():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("--files", type=int, default=int(os.environ.get("KORVALA_OFFICE_FILES", DEFAULT_FILES)))
    parser.add_argument("--seed", default=os.environ.get("KORVALA_OFFICE_SEED", DEFAULT_SEED))
    parser.add_argument("--only", type=int, action="append", help="only the file of this index (repeatable)")
    parser.add_argument("--verbose", action="store_true", help="every failing file and its problems")
    return parser.parse_args()


# ---------------------------------------------------------------- the list

def number_field(value, width):
    text = "%.3f" % value
    return " " * max(1, width - len(text)) + text


POINT_LINE = re.compile(r"( +)(\S+)( +)(\S+)( +)(\S+)(?: (.*))?$")


def parse_point_line(line, width):
    """name, X, Y, Z, code of a list line whose name field is `width`
    characters, or None where the line is not exactly so."""
    field, rest = line[:width], line[width:]
    # Blanks before the name fill the field; a name cut after a blank keeps
    # it at the field's end.
    name = field.lstrip(" ")
    if field != " " * (width - len(name)) + name:
        return None
    name = name.rstrip(" ")
    m = POINT_LINE.match(rest)
    if not m:
        return None
    try:
        x, y, z = float(m.group(2)), float(m.group(4)), float(m.group(6))
    except ValueError:
        return None
    code = m.group(7)
    again = field + number_field(x, 11) + number_field(y, 12) + number_field(z, 8) + (" " + code if code else "")
    return (name, x, y, z, code or None) if again == line else None


def _unassigned_1251(error):
    if error.object[error.start] == 0x98:
        return "\x98", error.start + 1
    raise error


codecs.register_error("windows1251_98", _unassigned_1251)

LOOSE_LINE = re.compile(r"^(.*?) +(-?\d+\.\d{3}) +(-?\d+\.\d{3}) +(-?\d+\.\d{3})(?: (.*))?$")


def read_list(data, codec):
    """The points of a normalised list, and what is wrong with its shape."""
    problems = []
    codec = office_files.PY_CODEC.get(codec, "utf-8" if codec == "ascii" else codec)
    for mark, name in ((b"\xef\xbb\xbf", "utf-8"), (b"\xff\xfe", "utf-16-le"), (b"\xfe\xff", "utf-16-be")):
        if data.startswith(mark):
            data, codec = data[len(mark):], name
            break
    try:
        # Windows-1251 leaves 0x98 unassigned; the program reads it as U+0098.
        text = data.decode(codec, "windows1251_98" if codec == "cp1251" else "strict")
    except UnicodeDecodeError as e:
        problems.append(["list not in the file's encoding", "%s: %s" % (codec, e)])
        text = data.decode(codec, "replace")
    lines = text.split("\r\n")
    layout = []
    if lines and lines[-1] == "":
        lines.pop()
    else:
        layout.append("the list does not end in CR LF")
    if not lines or not re.fullmatch(r"     \d+", lines[0]):
        problems.append(["list layout", "no count line: %r" % (lines[0] if lines else "")])
        return [], problems
    count = int(lines[0])
    body = lines[1:]
    if count != len(body):
        layout.append("count line %d, %d point lines" % (count, len(body)))
    for k, line in enumerate(body):
        if "\r" in line or "\n" in line:
            layout.append("list line %d holds a line break: %r" % (k + 2, line))
    widths = [32] + [w for w in range(1, 41) if w != 32]
    for width in widths:
        parsed = []
        for line in body:
            point = parse_point_line(line, width)
            if point is None:
                break
            parsed.append(point)
        else:
            longest = max((len(p[0]) for p in parsed), default=0)
            if width not in (32, longest, max(longest, 8)):
                layout.append("a name field of %d characters, the longest name has %d" % (width, longest))
            if layout:
                problems.append(["list layout", "; ".join(layout)])
            return parsed, problems
    # Columns are characters: undecodable bytes leave them unknown.
    if not problems:
        bad = next(line for line in body if parse_point_line(line, 32) is None)
        layout.append("list line not in fixed columns: %r" % bad)
    if layout:
        problems.append(["list layout", "; ".join(layout)])
    parsed = []
    for line in body:
        m = LOOSE_LINE.match(line)
        if m:
            parsed.append((m.group(1).strip(), float(m.group(2)), float(m.group(3)), float(m.group(4)),
                           m.group(5) or None))
        else:
            parsed.append((line, float("nan"), float("nan"), float("nan"), None))
    return parsed, problems


# ---------------------------------------------------------------- the drawing

def number(text):
    try:
        return float(text)
    except (TypeError, ValueError):
        return float("nan")


def drawing_entities(path):
    """Marker positions and name texts of a drawing, in order, read from its
    group codes (names decoded as Windows-1251, the drawing's code page)."""
    with open(path, "rb") as f:
        text = f.read().decode("cp1251", "replace")
    lines = re.split(r"\r\n|\n", text)
    inserts, names = [], []
    in_entities = False
    entity = None

    def close(entity):
        if entity is None:
            return
        kind, groups = entity
        if kind == "INSERT":
            inserts.append((number(groups.get("10")), number(groups.get("20"))))
        elif kind == "TEXT" and groups.get("8") == "PointsName":
            names.append(groups.get("1", ""))

    for k in range(0, len(lines) - 1, 2):
        code, value = lines[k].strip(), lines[k + 1]
        if code == "0":
            if in_entities:
                close(entity)
            entity = None
            if value == "ENDSEC":
                in_entities = False
            elif in_entities:
                entity = (value, {})
        elif code == "2" and value == "ENTITIES":
            in_entities = True
        elif entity is not None and code not in entity[1]:
            entity[1][code] = value
    return inserts, names


def drawing_entities_ezdxf(path):
    doc = ezdxf.readfile(path)
    msp = doc.modelspace()
    inserts = [(e.dxf.insert.x, e.dxf.insert.y) for e in msp if e.dxftype() == "INSERT"]
    names = [e.dxf.text for e in msp if e.dxftype() == "TEXT" and e.dxf.layer == "PointsName"]
    return inserts, names


def check_drawing(entities, listed, meant, reader, told=()):
    """The drawing against the list: a marker at (Y, X) and the name for
    every point; against the meaning where a point has one. A name whose
    text was told to read as no text (`told`, meant points) is held to
    nothing."""
    inserts, names = entities
    if len(inserts) != len(listed) or len(names) != len(listed):
        return ["drawing differs", "%s: %d markers and %d names for %d points"
                % (reader, len(inserts), len(names), len(listed))]
    for k, (got, p) in enumerate(zip(listed, meant)):
        name, x, y = (p.name,) + p.values()[:2] if p is not None else got[:3]
        at = inserts[k]
        if not (abs(at[0] - y) < NEAR and abs(at[1] - x) < NEAR):
            return ["drawing differs", "%s: point %d's marker at %s, expected (%s, %s)" % (reader, k + 1, at, y, x)]
        # What a damaged line gave has no name to hold the drawing to.
        if p is not None and names[k].strip() != name and not any(p is q for q in told):
            return ["drawing differs", "%s: point %d's name %r in the drawing, %r expected"
                    % (reader, k + 1, names[k].strip(), name)]
    return None


# ---------------------------------------------------------------- the meaning

def normal_code(code):
    return " ".join(code.split()) if code else ""


def same(got, p, axes=False):
    name, x, y, z, code = got
    px, py, pz = p.values()
    if axes:
        px, py = py, px
    return (name == p.name and abs(x - px) < NEAR and abs(y - py) < NEAR and abs(z - pz) < NEAR
            and normal_code(code) == normal_code(p.code))


def few_letters(case):
    """A KOI8-R or CP866 file of a few Cyrillic letters: they read as well in
    Windows-1251, and no reader can tell which it is."""
    if case.codec not in ("koi8-r", "cp866"):
        return False
    letters = sum(1 for _, p in case.points for c in p.name + (p.code or "") if "\u0400" <= c <= "\u04ff")
    return letters < 6


def run_into(got, p):
    """The point of a line bytes ran into the start of: its numbers, its name
    after the bytes (which read as text)."""
    name, x, y, z, code = got
    px, py, pz = p.values()
    return (name.endswith(p.name) and abs(x - px) < NEAR and abs(y - py) < NEAR and abs(z - pz) < NEAR
            and normal_code(code) == normal_code(p.code))


def same_place(got, p, axes=False):
    px, py, pz = p.values()
    if axes:
        px, py = py, px
    return abs(got[1] - px) < NEAR and abs(got[2] - py) < NEAR and abs(got[3] - pz) < NEAR


def show(got):
    return "%r %.3f %.3f %.3f%s" % (got[0], got[1], got[2], got[3], " code %r" % got[4] if got[4] else "")


def diagnose(line, p, got, j, later):
    """Why list point j is not the meant point p of `line`."""
    if j >= len(got):
        return ["point missing", "line %d: %s is not in the list" % (line, p)]
    g = got[j]
    said = "line %d: %s, the list has %s" % (line, p, show(g))
    if same_place(g, p, axes=True) and not same_place(g, p):
        return ["X and Y swapped", said]
    if g[0] == p.name and same_place(g, p):
        return ["code differs", said]
    if g[0] != p.name and same_place(g, p):
        return ["name differs", said]
    if any(same(g, q) for q in later):
        return ["point missing", "line %d: %s is not in the list" % (line, p)]
    if j + 1 < len(got) and same(got[j + 1], p):
        return ["point not in the file", "before line %d: the list has %s" % (line, show(g))]
    return ["point differs", said]


def compare(case, got, skip):
    """The list's points against the meaning. Returns the problem, if any,
    and for each list point the meant point it is (None for what a damaged
    line gave)."""
    items = case.meaning()
    meant = []
    j = 0
    for k, (what, line, thing) in enumerate(items):
        later = [t for w, _, t in items[k + 1:] if w == "point"]
        if what == "point":
            if j < len(got) and same(got[j], thing):
                meant.append(thing)
                j += 1
                continue
            return diagnose(line, thing, got, j, later), meant
        # A damaged line: its point, nothing, or (being named) what it gave.
        if j < len(got) and thing.point is not None and (same(got[j], thing.point)
                                                         or (thing.run_into and run_into(got[j], thing.point))):
            meant.append(thing.point)
            j += 1
            continue
        # Nothing, where the list goes on with the next point (or what is
        # meant to be it).
        nothing = j >= len(got) or bool(later and (got[j][0] == later[0].name or same_place(got[j], later[0])
                                                   or same_place(got[j], later[0], axes=True)))
        if nothing:
            if thing.point is not None and thing.required and not skip:
                return ["damaged line left out", "line %d (%s): %s is not in the list, and bad lines were not to "
                        "be skipped" % (line, thing.what, thing.point)], meant
            continue
        meant.append(None)
        j += 1
    if j < len(got):
        return ["point not in the file", "after the last line: the list has %s" % show(got[j])], meant
    return None, meant


# ---------------------------------------------------------------- messages

def named_lines(lines, path):
    """Line numbers standard error names for a file: `FILE:N:`, or "line N",
    "lines N, M" in its messages."""
    named = set()
    prefix = path + ":"
    for line in lines:
        if line.startswith(prefix):
            m = re.match(r"(\d+):", line[len(prefix):])
            if m:
                named.add(int(m.group(1)))
                continue
        for m in re.finditer(r"(?<![-\w])lines? (\d+(?:(?:, | and | to |-)\d+)*)", line):
            numbers = re.split(r", | and ", m.group(1))
            for number in numbers:
                span = re.split(r" to |-", number)
                if len(span) == 2:
                    named.update(range(int(span[0]), int(span[1]) + 1))
                else:
                    named.add(int(number))
    return named


def text_problems(raw, stream):
    """Lines of output that are no text: not UTF-8, control bytes, too long."""
    found = []
    for line in raw.split(b"\n"):
        try:
            text = line.decode("utf-8")
        except UnicodeDecodeError:
            found.append((line, ["message not UTF-8", "%s: %r" % (stream, line[:200])]))
            continue
        controls = sorted({c for c in text if (ord(c) < 32 and c != "\t") or 0x7F <= ord(c) < 0xA0})
        if controls:
            found.append((line, ["control bytes in messages", "%s holds %s: %r"
                                 % (stream, ", ".join("U+%04X" % ord(c) for c in controls), text[:200])]))
        if len(text) > LONGEST_MESSAGE:
            found.append((line, ["message line too long", "%s: a line of %d characters: %r..."
                                 % (stream, len(text), text[:120])]))
    return found


# ---------------------------------------------------------------- runs

class Run:
    def __init__(self, case, index, skip, folder, path):
        self.case, self.index, self.skip, self.folder, self.path = case, index, skip, folder, path
        self.out, self.err = [], []
        self.problems = []  # [category, detail]
        self.converted = False
        self.listed = None
        self.ezdxf = False


def split_output(runs, stdout, stderr):
    """Each file's lines of the program's output, by the name they start with."""
    paths = sorted((r.path for r in runs), key=len, reverse=True)
    by_path = {r.path: r for r in runs}
    for stream, raw in (("out", stdout), ("err", stderr)):
        current = None
        for line in raw.decode("utf-8", "replace").split("\n"):
            owner = next((p for p in paths if line.startswith(p + ":")), None)
            if owner is not None:
                current = by_path[owner]
            if line and current is not None:
                getattr(current, stream).append(line)
            elif line:
                runs[0].problems.append(["output of no file", "%r" % line[:200]])
        for line, problem in text_problems(raw, "standard " + ("output" if stream == "out" else "error")):
            text = line.decode("utf-8", "replace")
            owner = next((p for p in paths if text.startswith(p + ":")), None)
            target = by_path[owner] if owner else runs[0]
            if problem not in target.problems:
                target.problems.append(problem)


def run_batch(cli, root, runs):
    options = ["--name-width", "32"] + (["--skip-bad-lines"] if runs[0].skip else [])
    done = subprocess.run([cli] + options + [r.path for r in runs], cwd=root, capture_output=True)
    return runs, done


def check_run(run, status, sample):
    case, path = run.case, run.path
    source = os.path.join(run.root, path)
    ok = "%s: " % path
    results = [line for line in run.out if line.startswith(ok) and line.endswith(" points -> %s.dxf" % path)]
    run.converted = bool(results)
    named = named_lines(run.err, path)
    leftovers = [e for e in os.listdir(os.path.dirname(source)) if e.startswith(".korvala-")]
    if leftovers:
        run.problems.append(["working folder left", ", ".join(leftovers)])
    if status not in (0, 1):
        run.problems.append(["korvala-cli crashed", "exit status %d" % status])
    if not run.converted:
        with open(source, "rb") as f:
            if f.read() != case.data:
                run.problems.append(["refused file changed", path])
        if os.path.exists(source + ".dxf"):
            run.problems.append(["drawing of a refused file", path])
        if status == 0:
            run.problems.append(["exit status", "0 with a file refused"])
        if case.damaged:
            missing = sorted(set(case.damaged) - named - {line for line, d in case.damaged.items() if d.run_into})
            if missing:
                run.problems.append(["refused, damaged lines not named", "lines %s not named; damaged: %s"
                                     % (", ".join(map(str, missing)), describe_damage(case))])
        elif not case.ambiguous:
            run.problems.append(["undamaged file refused", first_error(run.err)])
        elif not named and "reading" not in " ".join(run.err):
            run.problems.append(["ambiguity not explained", first_error(run.err)])
        return
    count = int(re.match(r".*: (\d+) points -> ", results[0]).group(1))
    with open(source, "rb") as f:
        listed = f.read()
    run.listed = listed
    got, layout = read_list(listed, case.codec)
    # A file whose only bytes above ASCII are pasted garbage says nothing of
    # its encoding: its list cannot be in the wrong one.
    plain = all(p.name.isascii() and (p.code or "").isascii() for _, p in case.points)
    run.problems += [p for p in layout if not (plain and p[0] == "list not in the file's encoding")]
    if count != len(got):
        run.problems.append(["count differs", "%d points said, %d in the list" % (count, len(got))])
    # A line bytes ran into that still gave its point needs no word.
    through = {line for line, d in case.damaged.items() if d.run_into and any(run_into(g, d.point) for g in got)}
    missing = sorted(set(case.damaged) - named - through)
    if missing:
        run.problems.append(["converted, damaged lines not named", "lines %s not named; damaged: %s"
                             % (", ".join(map(str, missing)), describe_damage(case))])
    problem, meant = compare(case, got, run.skip)
    if problem:
        run.problems.append(problem)
        return
    # Points on lines told to read as no text in the code page read.
    unreadable = named_lines([line for line in run.err if "as no text in" in line], path)
    told = [p for line, p in case.points if line in unreadable]
    drawn = check_drawing(drawing_entities(source + ".dxf"), got, meant, "drawing", told)
    # A few short names tell a code page less surely: read as Windows-1251,
    # the one they read nearly as well in is told.
    told = "read nearly as well in %s" % office_files.CODE_PAGE_NAMES.get(case.codec, "?")
    if drawn and "name" in drawn[1] and (any(told in line for line in run.err) or few_letters(case)):
        drawn = None
    if drawn:
        run.problems.append(drawn)
    elif sample:
        run.ezdxf = True
        try:
            drawn = check_drawing(drawing_entities_ezdxf(source + ".dxf"), got, meant, "ezdxf", told)
        except (IOError, ezdxf.DXFError) as e:
            drawn = ["drawing differs", "ezdxf cannot read it: %s" % e]
        if drawn:
            run.problems.append(drawn)


def first_error(lines):
    return " | ".join(lines[:3])[:300] if lines else "nothing on standard error"


def describe_damage(case):
    return ", ".join("%d (%s)" % (line, d.what) for line, d in sorted(case.damaged.items()))


# ---------------------------------------------------------------- report

def meaning_text(case):
    lines = ["family: %s" % case.family, "kind: %s" % case.kind, "made from: %s" % case.base,
             "encoding: %s" % case.codec, "made by: %s" % case.note,
             "ambiguous by nature: %s" % ("yes" if case.ambiguous else "no"), "",
             "points (line: name, X northing, Y easting, Z, code) and damaged lines:"]
    for what, line, thing in case.meaning():
        if what == "point":
            lines.append("%5d: %s" % (line, thing))
        else:
            lines.append("%5d: damaged (%s)%s" % (line, thing.what, "; means %s%s" % (
                thing.point, "" if thing.required else " or nothing") if thing.point else ""))
    return "\n".join(lines) + "\n"


def keep(out_root, key, runs):
    case = runs[0].case
    label = "%s--%s--%s" % (key[0], key[1], key[2].replace("--skip-bad-lines: ", "skipping "))
    folder = os.path.join(out_root, re.sub(r"[^\w.-]+", "_", label).strip("_"))
    os.makedirs(folder, exist_ok=True)
    name = os.path.basename(runs[0].path)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(case.data)
    with open(os.path.join(folder, "meaning.txt"), "w") as f:
        f.write(meaning_text(case))
    with open(os.path.join(folder, "output.txt"), "w") as f:
        for run in runs:
            f.write("$ korvala-cli --name-width 32 %s%s\n" % ("--skip-bad-lines " if run.skip else "", name))
            for line in run.out:
                f.write("stdout: %s\n" % line.replace(run.path, name))
            for line in run.err:
                f.write("stderr: %s\n" % line.replace(run.path, name))
            for category, detail in run.problems:
                f.write("PROBLEM %s: %s\n" % (category, detail.replace(run.path, name)))
            f.write("\n")
            if run.listed is not None:
                with open(os.path.join(folder, name + (".skip" if run.skip else "") + ".list"), "wb") as g:
                    g.write(run.listed)
    return folder


def main():
    args = parse_args()
    cli = os.path.abspath(args.cli)
    started = time.monotonic()
    indexes = args.only or list(range(args.files))
    cases = {i: office_files.make(args.seed, i) for i in indexes}
    shm = "/dev/shm" if os.access("/dev/shm", os.W_OK) else None
    work = tempfile.mkdtemp(prefix="korvala-office-", dir=shm)
    try:
        runs = []
        for i, case in cases.items():
            for skip in ([False, True] if case.damaged else [False]):
                runs.append((i, case, skip))
        batches = []
        for skip in (False, True):
            mine = [r for r in runs if r[2] == skip]
            for b in range(0, len(mine), BATCH):
                root = os.path.join(work, "%s%04d" % ("s" if skip else "b", b // BATCH))
                batch = []
                for k, (i, case, _) in enumerate(mine[b:b + BATCH]):
                    os.makedirs(os.path.join(root, "%02d" % k))
                    path = "%02d/f%d%s" % (k, i, case.suffix)
                    with open(os.path.join(root, path), "wb") as f:
                        f.write(case.data)
                    run = Run(case, i, skip, root, path)
                    run.root = root
                    batch.append(run)
                batches.append((root, batch))
        checked = []
        converted_runs = 0
        with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
            futures = [pool.submit(run_batch, cli, root, batch) for root, batch in batches]
            for future in futures:
                batch, done = future.result()
                split_output(batch, done.stdout, done.stderr)
                for run in batch:
                    check_run(run, done.returncode, sample=(converted_runs % EZDXF_EVERY == 0))
                    converted_runs += run.converted
                    checked.append(run)
                if done.returncode == 0 and any(not r.converted for r in batch):
                    batch[0].problems.append(["exit status", "0 while a file was refused"])
                if done.returncode == 1 and all(r.converted for r in batch):
                    batch[0].problems.append(["exit status", "1 while every file converted"])
                shutil.rmtree(batch[0].root, ignore_errors=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    elapsed = time.monotonic() - started

    by_case = collections.defaultdict(list)
    for run in checked:
        by_case[run.index].append(run)
    files = collections.Counter()
    failed = collections.Counter()
    categories = collections.defaultdict(collections.Counter)
    bases = collections.defaultdict(collections.Counter)
    first = {}
    for i, case_runs in sorted(by_case.items()):
        case = case_runs[0].case
        key = (case.family, case.kind)
        files[key] += 1
        problems = [(("--skip-bad-lines: " if r.skip else "") + p[0]) for r in case_runs for p in r.problems]
        if problems:
            failed[key] += 1
            for category in sorted(set(problems)):
                categories[key][category] += 1
            if case.family == "damaged":
                bases[key][case.base] += 1
            for category in set(problems):
                kept = key + (category,)
                if kept not in first or len(case.data) < len(first[kept][0].case.data):
                    first[kept] = case_runs
            if args.verbose:
                for r in case_runs:
                    for category, detail in r.problems:
                        print("file %d (%s / %s)%s: %s: %s" % (i, key[0], key[1], " --skip-bad-lines" if r.skip
                                                               else "", category, detail[:300]))
    refused = sum(1 for r in checked if not r.converted)
    print("%d files, %d families, %d kinds, %d runs: %d converted, %d refused; %d drawings also read by ezdxf "
          "(seed %s, %.0f s)" % (len(by_case), len({k[0] for k in files}), len(files), len(checked),
                                 len(checked) - refused, refused, sum(r.ezdxf for r in checked), args.seed, elapsed))
    if not failed:
        return 0
    out_root = tempfile.mkdtemp(prefix="korvala-office-files-failures-")
    print()
    print("%-15s %-36s %6s %6s  %s" % ("family", "kind", "files", "failed", "problems (files)"))
    for key in sorted(files):
        if not failed[key]:
            continue
        problems = "; ".join("%s %d" % (c, n) for c, n in categories[key].most_common())
        if bases[key]:
            problems += "  [from: %s]" % ", ".join("%s %d" % b for b in bases[key].most_common())
        print("%-15s %-36s %6d %6d  %s" % (key[0], key[1], files[key], failed[key], problems))
    for key, case_runs in sorted(first.items()):
        keep(out_root, key, case_runs)
    print()
    print("%d of %d files failed; the smallest failing file of each kind and problem, its meaning and the "
          "output: %s"
          % (sum(failed.values()), len(by_case), out_root))
    print("one file again: %s %s --seed %s --only INDEX (INDEX from meaning.txt)"
          % (sys.argv[0], args.cli, args.seed))
    return 1


if __name__ == "__main__":
    sys.exit(main())
