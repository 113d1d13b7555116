"""Point files as offices write them, each with the points it means.

make(seed, index) gives one file: its bytes and its meaning, the ordered
points (name, X northing, Y easting, Z, code or None) with the line each
stands on, and the lines it damaged on purpose. The same seed and index
give the same file, so a failure can be made again alone.

Numbers are kept as whole hundred-thousandths of a metre, so that the text a
file holds and the value it means are one and the same.
"""
import bisect
import random
import re
from dataclasses import dataclass, field

UNIT = 100000  # hundred-thousandths of a metre in a metre


@dataclass
class Point:
    name: str
    x: int  # northing
    y: int  # easting
    z: int
    code: str = None

    def values(self):
        return self.x / UNIT, self.y / UNIT, self.z / UNIT

    def __str__(self):
        text = "%s X %.5f Y %.5f Z %.5f" % ((self.name,) + self.values())
        return text + (" code %r" % self.code if self.code is not None else "")


@dataclass
class Damage:
    """A line damaged on purpose. `point` is what it still means, if
    anything; `required` says it must not go missing unless bad lines were
    to be skipped."""
    what: str
    point: Point = None
    required: bool = False
    # Bytes run into the start of this line: a point with its numbers whose
    # name ends in the meant one (the bytes before it read as text) is all a
    # reader can make of it, and needs no word.
    run_into: bool = False


@dataclass
class Case:
    family: str
    kind: str
    base: str  # the family a damaged file was made from
    suffix: str
    data: bytes
    codec: str
    points: list  # (line, Point) in file order
    damaged: dict  # line -> Damage
    ambiguous: bool = False
    note: str = ""

    def meaning(self):
        """Points and damaged lines in the file's order: ("point", line,
        Point) and ("damaged", line, Damage)."""
        items = [("point", line, p) for line, p in self.points]
        items += [("damaged", line, d) for line, d in self.damaged.items()]
        return sorted(items, key=lambda item: item[1])


# ---------------------------------------------------------------- texts

# The encodings the program says it reads; KOI8-R and CP866 it is expected to.
READ_CODECS = ["Windows-1251", "UTF-8", "UTF-8 BOM", "UTF-16 LE", "UTF-16 BE"]
CODECS = {
    "Windows-1251": "cp1251",
    "UTF-8": "utf-8",
    "UTF-8 BOM": "utf-8-bom",
    "UTF-16 LE": "utf-16le-bom",
    "UTF-16 BE": "utf-16be-bom",
    "KOI8-R": "koi8-r",
    "CP866": "cp866",
}
BOMS = {"utf-8-bom": b"\xef\xbb\xbf", "utf-16le-bom": b"\xff\xfe", "utf-16be-bom": b"\xfe\xff"}
# The code pages as the program names them.
CODE_PAGE_NAMES = {"cp1251": "Windows-1251", "koi8-r": "KOI8-R", "cp866": "CP866"}

PY_CODEC = {"utf-8-bom": "utf-8", "utf-16le-bom": "utf-16-le", "utf-16be-bom": "utf-16-be"}


def is_utf16(codec):
    return codec.startswith("utf-16")


def encode(text, codec):
    return text.encode(PY_CODEC.get(codec, codec))


def decode(data, codec):
    """Text of bytes in a codec, a byte-order mark read and dropped."""
    for mark, name in ((b"\xef\xbb\xbf", "utf-8"), (b"\xff\xfe", "utf-16-le"), (b"\xfe\xff", "utf-16-be")):
        if data.startswith(mark):
            return data[len(mark):].decode(name)
    return data.decode(PY_CODEC.get(codec, codec))


def pick_eol(rng, usual="\r\n"):
    """Mostly what the program writing the file uses; people and other
    machines bring the others."""
    r = rng.random()
    if r < 0.6:
        return usual
    return rng.choice(["\r\n", "\n", "\r"])


# ---------------------------------------------------------------- numbers

def text_of(v, decimals, mark=".", trim=False, group=None):
    """v (hundred-thousandths) as an office writes it."""
    whole, frac = divmod(abs(v), UNIT)
    digits = ("%05d" % frac)[:decimals]
    if trim:
        digits = digits.rstrip("0")
    ints = str(whole)
    if group and len(ints) > 3:
        head = len(ints) % 3 or 3
        ints = ints[:head] + "".join(group + ints[k:k + 3] for k in range(head, len(ints), 3))
    text = ints + (mark + digits if digits else "")
    if v < 0 and (whole or digits.strip("0")):
        text = "-" + text
    return text


def rounded(v, decimals):
    step = 10 ** (5 - decimals)
    return (v // step) * step


class Grid:
    """Where a file's points lie: a national grid or a local one."""

    def __init__(self, rng, kind=None, limit=None):
        kind = kind or rng.choice(["ru", "ru", "local", "local-negative"])
        if limit is not None:
            kind = "limited"
        if kind == "ru":
            self.x0 = rng.randint(5_400_000, 7_900_000)
            self.y0 = rng.randint(150_000, 850_000)
            if rng.random() < 0.2:  # a zone number before the easting
                self.y0 += rng.randint(2, 32) * 1_000_000
            self.spread = rng.choice([60, 400, 2500])
        elif kind == "local":
            self.x0 = rng.randint(100, 30_000)
            self.y0 = rng.randint(100, 30_000)
            self.spread = rng.choice([20, 150, 900])
        elif kind == "local-negative":
            self.x0 = rng.randint(-400, 400)
            self.y0 = rng.randint(-400, 400)
            self.spread = rng.choice([50, 300, 1200])
        self.z0 = rng.choice([rng.uniform(-15, 15), rng.uniform(80, 300), rng.uniform(0, 2000)])
        self.zspread = rng.choice([0.5, 5, 40])
        if kind == "limited":
            self.spread = rng.choice([limit // 20, limit // 4])
            self.x0 = rng.randint(-limit + self.spread, limit - self.spread)
            self.y0 = rng.randint(-limit + self.spread, limit - self.spread)
            self.z0 = rng.uniform(-min(limit / 4, 50), min(limit / 4, 900))
            self.zspread = rng.choice([0.5, 5, min(limit / 10, 40)])

    def point(self, rng, name, xy_decimals, z_decimals, code=None):
        def coordinate(base):
            return rounded(int((base + rng.uniform(-self.spread, self.spread)) * UNIT), xy_decimals)
        z = rounded(int((self.z0 + rng.uniform(-self.zspread, self.zspread)) * UNIT), z_decimals)
        return Point(name, coordinate(self.x0), coordinate(self.y0), z, code)


# ---------------------------------------------------------------- names and codes

LATIN = ["P", "T", "CP-", "TBM", "BM", "ST", "RP", "A", "PK", "GP", "MH", "TR", "SP", "K"]
CYRILLIC = ["П", "Т", "Реп", "ОП-", "пк", "Гр", "Оп", "Кол", "Ст", "ГГС", "Угол", "Люк", "Ёлка", "ж", "Шурф", "Зд"]
NUMBER_LIKE = re.compile(r"^[-+]?(\d+([.,]\d*)?|[.,]\d+)([eE][-+]?\d+)?$")


def make_names(rng, n, style=None, longest=16, ascii_only=False, upper=False):
    """n distinct names of one word: numbers, Latin or Cyrillic ids, or a mix."""
    styles = ["numeric", "latin", "mixed"] if ascii_only else ["numeric", "latin", "cyrillic", "mixed", "mixed"]
    style = style or rng.choice(styles)
    names, seen = [], set()
    number = rng.choice([1, 1, 100, 1001, 5001, rng.randint(1, 90000)])
    while len(names) < n:
        kind = style if style != "mixed" else rng.choice(["numeric", "latin"] + ([] if ascii_only else ["cyrillic"]))
        number += 1 if rng.random() < 0.85 else rng.randint(2, 40)
        if kind == "numeric":
            name = str(number)
        else:
            prefix = rng.choice(LATIN if kind == "latin" else CYRILLIC)
            name = prefix + str(rng.choice([number, number % 100 + 1, rng.randint(1, 999)]))
            if rng.random() < 0.1:
                name += rng.choice("ABCabc" if kind == "latin" else "абвАБВ")
        if upper:
            name = name.upper()
        name = name[:longest]
        if name in seen or (kind != "numeric" and NUMBER_LIKE.match(name)):
            continue
        seen.add(name)
        names.append(name)
    return names


def has_cyrillic(text):
    return any("\u0400" <= c <= "\u04ff" for c in text)


CODES_RU = ["опора", "угол здания", "люк", "кромка", "бровка", "ось дороги", "дерево", "забор", "столб", "ЛЭП",
            "репер", "край асфальта", "колодец", "ОП", "ворота", "труба d300"]
CODES_EN = ["EP", "TOP OF BANK", "TOE", "FENCE", "TREE", "MH", "BLDG COR", "CL", "EOP", "LIP", "CURB", "POLE",
            "WV", "FH", "IRF", "HUB", "TREE 12", "SIGN POST", "BACK OF WALK"]
CODES_TRICKY = ['fence, north', 'pole "A"', "ditch; dry", 'kerb, "low"', "wall 0,5 m", 'люк "К-2"']


def make_code(rng, language, tricky=False, numeric=False):
    if tricky and rng.random() < 0.5:
        return rng.choice(CODES_TRICKY)
    if numeric and rng.random() < 0.2:
        return str(rng.choice([101, 205, 17, 3, 4410]))
    codes = CODES_RU if language == "ru" else CODES_EN if language == "en" else CODES_RU + CODES_EN
    return rng.choice(codes)


# ---------------------------------------------------------------- records

@dataclass
class Rec:
    """One line (or one record) of a file: its text in parts, so that a
    number can be found again and damaged; or raw bytes."""
    parts: list
    role: str
    eol: str
    point: Point = None
    coords: dict = field(default_factory=dict)  # "X"/"Y"/"Z" -> index into parts
    raw: bytes = None
    damage: Damage = None

    @property
    def text(self):
        return "".join(self.parts)


@dataclass
class Doc:
    family: str
    kind: str
    codec: str
    eol: str
    suffix: str
    recs: list = field(default_factory=list)
    final_eol: bool = True
    ambiguous: bool = False
    base: str = ""
    # For sheets with a header: how their rows are written, to join a second.
    header_words: dict = None  # role letter -> header word
    order: str = ""
    row: object = None  # function(point, order) -> (parts, coords)
    header_row: object = None  # function(order) -> text
    gsi: bool = False
    # Byte-level damage done after the file is put together.
    sector: tuple = None  # ("sector", rng) or ("garbage", (rng, bytes))

    def add(self, parts, role, point=None, coords=None, eol=None):
        if isinstance(parts, str):
            parts = [parts]
        self.recs.append(Rec(list(parts), role, self.eol if eol is None else eol, point, coords or {}))
        return self.recs[-1]

    def point_recs(self):
        return [r for r in self.recs if r.role == "point" and r.damage is None]

    def finish(self):
        """The bytes, the points with their lines and the damaged lines."""
        utf16 = is_utf16(self.codec)
        bom = BOMS.get(self.codec, b"")
        last = len(self.recs) - 1
        chunks, starts, ends = [], [], []
        at = 0
        for k, rec in enumerate(self.recs):
            eol = rec.eol if (k < last or self.final_eol) else ""
            if utf16:
                assert rec.raw is None
                chunk = rec.text + eol
            else:
                chunk = (rec.raw if rec.raw is not None else encode(rec.text, self.codec)) + eol.encode()
            starts.append(at)
            ends.append(at + len(chunk) - len(eol))
            chunks.append(chunk)
            at += len(chunk)
        units = "".join(chunks) if utf16 else b"".join(chunks)
        struck = []  # spans of units that damage wrote over or into
        if self.sector is not None:
            units, struck, starts, ends = self._strike(units, starts, ends)
        breaks = re.compile("\r\n|\r|\n" if utf16 else b"\r\n|\r|\n")
        line_starts = [0] + [m.end() for m in breaks.finditer(units)]
        line_ends = [m.start() for m in breaks.finditer(units)] + [len(units)]

        def line_of(offset):
            return bisect.bisect_right(line_starts, offset)

        damaged = {}
        hit_lines = set()
        # Lines pasted bytes ran into, their start not on a line of its own.
        run_into = set()
        if self.sector is not None and self.sector[0] == "garbage":
            for s, e in struck:
                if e < len(units) and line_starts[line_of(e) - 1] < e:
                    run_into.add(line_of(e))
        for s, e in struck:
            for line in range(line_of(s), line_of(max(s, e - 1)) + 1):
                lo, hi = max(s, line_starts[line - 1]), min(e, line_ends[line - 1])
                piece = units[lo:hi]
                if piece and (piece.strip(b" \t") if not utf16 else piece.strip(" \t")):
                    hit_lines.add(line)
        points = []
        for k, rec in enumerate(self.recs):
            first, final = line_of(starts[k]), line_of(max(starts[k], ends[k] - 1))
            lines = set(range(first, final + 1))
            if rec.damage is not None:
                for line in lines:
                    damaged[line] = rec.damage if line == first else Damage(rec.damage.what)
            elif lines & hit_lines:
                # Its line was struck: it means nothing any more, unless the
                # bytes only ran into its start.
                if rec.role == "point" and len(lines) == 1 and first in run_into:
                    damaged[first] = Damage("struck by %s" % self.sector[0], rec.point, run_into=True)
                continue
            elif rec.role == "point":
                points.append((first, rec.point))
        for line in hit_lines:
            damaged.setdefault(line, Damage("struck by %s" % self.sector[0]))
        data = bom + (units.encode(PY_CODEC[self.codec]) if utf16 else units)
        return Case(self.family, self.kind, self.base or self.family, self.suffix, data, self.codec, points,
                    damaged, self.ambiguous)

    def _strike(self, units, starts, ends):
        what, hint = self.sector
        if what == "sector":
            # A zeroed disk sector: 512 bytes at a multiple of 512 from the
            # file's start; in a short file, 512 zero bytes where a line starts.
            bom = len(BOMS.get(self.codec, b""))
            size = len(units) + bom
            sectors = [k * 512 for k in range(1, size // 512) if (k + 1) * 512 <= size]
            if sectors:
                s = hint.choice(sectors) - bom
                units = units[:s] + b"\0" * 512 + units[s + 512:]
                return units, [(s, s + 512)], starts, ends
            what, hint = "insert", (hint, b"\0" * 512)
        rng, blob = hint
        # Pasted at the start of a line after the first; what follows moves on.
        k = rng.randrange(1, len(self.recs))
        s = starts[k]
        units = units[:s] + blob + units[s:]
        starts = [v + len(blob) if i >= k else v for i, v in enumerate(starts)]
        ends = [v + len(blob) if i >= k else v for i, v in enumerate(ends)]
        return units, [(s, s + len(blob))], starts, ends


# ---------------------------------------------------------------- 1. the program's own shape

OWN_HEADERS = ["Name X Y Z", "Имя X Y Z", "Точка X Y Z", "Точка\tX\tY\tH", "Пункт    X    Y    Z", "Имя\tX\tY\tZ",
               "Каталог координат", "Points", "Координаты пунктов ГГС", "name  x  y  z"]


def blanks(rng):
    r = rng.random()
    if r < 0.5:
        return " " * rng.randint(1, 8)
    if r < 0.8:
        return "\t" * rng.randint(1, 2)
    return rng.choice([" \t", "\t ", "  \t  ", "\t   "])


def gen_own(rng, kind):
    """Typed by hand: a header line, then name X Y Z with runs of blanks or
    tabs, blank lines here and there."""
    comma = kind == "decimal commas"
    codec = CODECS[rng.choice(READ_CODECS) if comma else kind]
    doc = Doc("own shape", kind, codec, pick_eol(rng), ".txt", ambiguous=comma)
    doc.final_eol = rng.random() < 0.75
    n = count(rng)
    cyrillic_only = codec in ("koi8-r", "cp866")
    names = make_names(rng, n, style="cyrillic" if cyrillic_only else None, longest=rng.choice([8, 12, 16]))
    grid = Grid(rng)
    header = rng.choice(OWN_HEADERS)
    if header == "Points" and rng.random() < 0.5:
        header = str(n)
    doc.add(header, "header")
    mark = "," if comma else "."
    fixed = rng.random() < 0.5
    for name in names:
        xy = 3 if fixed else rng.choice([3, 3, 3, 2, 1, 0])
        zd = rng.choice([1, 2, 3])
        p = grid.point(rng, name, xy, zd)
        parts = [" " * rng.choice([0, 0, 0, 1, 4]), name]
        coords = {}
        for axis, v, d in (("X", p.x, xy), ("Y", p.y, xy), ("Z", p.z, zd)):
            parts.append(blanks(rng))
            coords[axis] = len(parts)
            parts.append(text_of(v, d, mark, trim=not fixed))
        parts.append(rng.choice(["", "", "", " ", "  \t"]))
        doc.add(parts, "point", p, coords)
        if rng.random() < 0.06:
            doc.add(rng.choice(["", "", "   ", "\t"]), "blank")
    return doc


# ---------------------------------------------------------------- 2. spreadsheets

def quoted(text, sep, always=False):
    if always or any(c in text for c in (sep, '"', "\n", "\r")):
        return '"' + text.replace('"', '""') + '"'
    return text


def sheet(doc, rng, sep, header_words, order, number, quote_text=False, points=(), trailing="", empty_rows=0.0):
    """A sheet saved as text: the header, then a row per point in `order`
    (letters P N E Z D), numbers written by `number(value, axis)`."""
    doc.header_words = dict(header_words)
    doc.order = order

    def row(p, order):
        parts, coords = [], {}
        for k, role in enumerate(order):
            if k:
                parts.append(sep)
            if role == "P":
                parts.append(quoted(p.name, sep, quote_text))
            elif role == "D":
                parts.append(quoted(p.code, sep, quote_text) if p.code else "")
            else:
                axis = {"N": "X", "E": "Y", "Z": "Z"}[role]
                value = {"X": p.x, "Y": p.y, "Z": p.z}[axis]
                coords[axis] = len(parts)
                parts.append(quoted(number(value, axis), sep))
        if trailing:
            parts.append(trailing)
        return parts, coords

    def header_row(order):
        return sep.join(quoted(doc.header_words[r], sep, quote_text) for r in order) + trailing

    doc.row, doc.header_row = row, header_row
    doc.add(header_row(order), "header")
    empty = sep * (len(order) - 1) + trailing
    for p in points:
        parts, coords = row(p, order)
        doc.add(parts, "point", p, coords)
        if rng.random() < empty_rows:
            doc.add(empty, "empty")
    if rng.random() < empty_rows * 3:
        for _ in range(rng.randint(1, 4)):
            doc.add(empty, "empty")


NAME_WORDS_RU = ["Имя", "Точка", "Название", "Имя точки", "Пункт", "№ точки", "Наименование"]
X_WORDS_RU = ["X", "X", "x", "X, м", "Х"]
Y_WORDS_RU = ["Y", "Y", "y", "Y, м", "У"]
Z_WORDS_RU = ["Z", "H", "H, м", "Н", "Отметка", "Высота", "Z, м"]
D_WORDS_RU = ["Код", "Описание", "Примечание"]


def sheet_points(rng, grid, names, xy, zd, code_share, language, tricky=False, numeric=False):
    """A point for each name, a code for some; zd 0 gives each elevation its own decimals."""
    pts = []
    for name in names:
        code = make_code(rng, language, tricky, numeric) if rng.random() < code_share else None
        pts.append(grid.point(rng, name, xy, zd if zd else rng.choice([1, 2, 3]), code))
    return pts


def gen_excel_ru(rng, kind):
    """Excel in a Russian locale: semicolons, decimal commas."""
    codec = rng.choice(["cp1251", "cp1251", "utf-8-bom", "utf-8"])
    doc = Doc("Excel ru", kind, codec, pick_eol(rng), ".csv")
    doc.final_eol = rng.random() < 0.85
    n = count(rng)
    names = make_names(rng, n)
    grid = Grid(rng)
    general = rng.random() < 0.5
    groups = kind == "digit groups" or (rng.random() < 0.15)
    with_code = kind in ("codes", "quoted") or rng.random() < 0.4
    words = {"P": rng.choice(NAME_WORDS_RU), "N": rng.choice(X_WORDS_RU), "E": rng.choice(Y_WORDS_RU),
             "Z": rng.choice(Z_WORDS_RU), "D": rng.choice(D_WORDS_RU)}
    order = "PNEZ" if rng.random() < 0.85 else "PENZ"
    order += "D" if with_code else ""
    zd = rng.choice([0, 1, 2, 3])

    def number(v, axis):
        decimals = 3 if axis != "Z" else (zd or 3)
        # A number format with groups has its decimals fixed: "1 234" alone
        # could be two numbers.
        return text_of(v, decimals, ",", trim=general and not groups, group="\u00a0" if groups else None)

    pts = sheet_points(rng, grid, names, 3, zd, 0.7 if with_code else 0, "ru",
                       tricky=kind == "quoted", numeric=True)
    if kind == "quoted" and not any(p.code and any(c in p.code for c in ';"') for p in pts):
        pts[rng.randrange(n)].code = rng.choice(['люк "К-2"', "ditch; dry", 'pole "A"'])
    if kind == "sep=;" or rng.random() < 0.15:
        doc.add("sep=;", "sep")
    trailing = ";" * rng.randint(1, 2) if kind == "empty columns" else ""
    sheet(doc, rng, ";", words, order, number, points=pts, trailing=trailing,
          empty_rows=0.08 if kind == "empty rows" or rng.random() < 0.3 else 0)
    return doc


def gen_csv_en(rng, kind):
    """Excel or LibreOffice in an English locale: commas, decimal points,
    quotes as RFC 4180 has them."""
    codec = rng.choice(["utf-8", "utf-8-bom", "utf-8"])
    libre = rng.random() < 0.5
    doc = Doc("CSV en", kind, codec, pick_eol(rng, "\n" if libre else "\r\n"), ".csv")
    doc.final_eol = rng.random() < 0.85
    n = count(rng)
    names = make_names(rng, n)
    grid = Grid(rng)
    header = rng.choice([("Name", "X", "Y", "Z", "Description"), ("name", "x", "y", "z", "desc"),
                         ("Point", "X", "Y", "Z", "Code"), ("Point", "Northing", "Easting", "Elevation", "Description"),
                         ("Point", "Easting", "Northing", "Elevation", "Description")])
    words = dict(zip("PNEZD", header))
    if header[1] == "Easting":
        words = {"P": header[0], "E": header[1], "N": header[2], "Z": header[3], "D": header[4]}
    order = "PNEZ" if header[1] != "Easting" else "PENZ"
    with_code = kind in ("quotes and commas", "line break in quotes") or rng.random() < 0.5
    order += "D" if with_code else ""
    general = rng.random() < 0.5
    zd = rng.choice([0, 2, 3])
    grouped = kind == "digit groups"

    def number(v, axis):
        decimals = 3 if axis != "Z" else (zd or 3)
        return text_of(v, decimals, ".", trim=general and not grouped, group="," if grouped and axis != "Z" else None)

    pts = sheet_points(rng, grid, names, 3, zd, 0.6 if with_code else 0, "en",
                       tricky=kind == "quotes and commas", numeric=True)
    if kind == "quotes and commas" and not any(p.code and any(c in p.code for c in ',"') for p in pts):
        pts[rng.randrange(n)].code = rng.choice(['fence, north', 'pole "A"'])
    if kind == "line break in quotes":
        for p in rng.sample(pts, rng.randint(1, min(3, n))):
            p.code = rng.choice(["fence", "wall", "tree"]) + "\n" + rng.choice(["north side", "see photo 12", "old"])
    sheet(doc, rng, ",", words, order, number, quote_text=kind == "quoted text", points=pts,
          empty_rows=0.05 if rng.random() < 0.2 else 0)
    return doc


def gen_csv_ru_comma(rng, kind):
    """LibreOffice or Google Sheets in a Russian locale: commas between
    fields, decimal commas inside quotes."""
    google = kind == "Google Sheets"
    doc = Doc("CSV ru comma", kind, rng.choice(["utf-8", "utf-8", "utf-8-bom"]),
              pick_eol(rng, "\r\n" if google else "\n"), ".csv")
    doc.final_eol = (not google) if rng.random() < 0.8 else google
    n = count(rng)
    names = make_names(rng, n)
    grid = Grid(rng)
    with_code = rng.random() < 0.5
    words = {"P": rng.choice(NAME_WORDS_RU), "N": rng.choice(X_WORDS_RU), "E": rng.choice(Y_WORDS_RU),
             "Z": rng.choice(Z_WORDS_RU), "D": rng.choice(D_WORDS_RU)}
    order = "PNEZ" + ("D" if with_code else "")
    general = google or rng.random() < 0.5
    zd = rng.choice([0, 1, 2, 3])

    def number(v, axis):
        return text_of(v, 3 if axis != "Z" else (zd or 3), ",", trim=general)

    pts = sheet_points(rng, grid, names, 3, zd, 0.6 if with_code else 0, "ru")
    sheet(doc, rng, ",", words, order, number, quote_text=not google and rng.random() < 0.3, points=pts)
    return doc


def gen_tsv_utf16(rng, kind):
    """Excel's "Unicode text": UTF-16 LE with a mark, tabs."""
    comma = kind == "decimal comma"
    doc = Doc("Unicode text", kind, "utf-16le-bom", pick_eol(rng), ".txt")
    doc.final_eol = rng.random() < 0.9
    n = count(rng)
    names = make_names(rng, n)
    grid = Grid(rng)
    with_code = rng.random() < 0.5
    if comma:
        words = {"P": rng.choice(NAME_WORDS_RU), "N": rng.choice(X_WORDS_RU), "E": rng.choice(Y_WORDS_RU),
                 "Z": rng.choice(Z_WORDS_RU), "D": rng.choice(D_WORDS_RU)}
    else:
        words = {"P": "Name", "N": "X", "E": "Y", "Z": "Z", "D": "Description"}
    order = "PNEZ" + ("D" if with_code else "")
    general = rng.random() < 0.5
    groups = comma and rng.random() < 0.2
    zd = rng.choice([0, 1, 2, 3])

    def number(v, axis):
        return text_of(v, 3 if axis != "Z" else (zd or 3), "," if comma else ".", trim=general and not groups,
                       group="\u00a0" if groups else None)

    pts = sheet_points(rng, grid, names, 3, zd, 0.6 if with_code else 0, "ru" if comma else "en")
    sheet(doc, rng, "\t", words, order, number, points=pts, empty_rows=0.05 if rng.random() < 0.3 else 0)
    return doc


# ---------------------------------------------------------------- 3. survey software

SURVEY_HEADERS = {
    # kind: (header words by role, order, separator, language)
    "Point ID,Northing,Easting": ({"P": "Point ID", "N": "Northing", "E": "Easting", "Z": "Elevation",
                                  "D": "Feature Code"}, "PNEZD", ",", "en"),
    "Name,Easting,Northing": ({"P": "Name", "E": "Easting", "N": "Northing", "Z": "Elevation", "D": "Code"},
                              "PENZD", ",", "en"),
    "PT,N,E,Z,CODE": ({"P": "PT", "N": "N", "E": "E", "Z": "Z", "D": "CODE"}, "PNEZD", ",", "en"),
    "Pt No,North,East": ({"P": "Pt No", "N": "North", "E": "East", "Z": "Elev", "D": "Desc"}, "PNEZD", ",", "en"),
    "Station,Northing,Easting": ({"P": "Station", "N": "Northing", "E": "Easting", "Z": "Elevation",
                                  "D": "Description"}, "PNEZD", ",", "en"),
    "Номер;X;Y;H;Код": ({"P": "Номер", "N": "X", "E": "Y", "Z": "H", "D": "Код"}, "PNEZD", ";", "ru"),
    "Точка;X;Y;Z": ({"P": "Точка", "N": "X", "E": "Y", "Z": "Z", "D": "Код"}, "PNEZ", ";", "ru"),
}


def survey_names(rng, n, ascii_only=True):
    """Point ids as controllers keep them: numbers, with control points and
    benchmarks among them."""
    names, seen = [], set()
    number = rng.choice([1, 100, 1001, 2001, 5000])
    while len(names) < n:
        number += 1
        r = rng.random()
        if r < 0.8:
            name = str(number)
        elif r < 0.9:
            name = rng.choice(["TBM", "BM", "CP-", "CP", "GPS", "SP"]) + str(rng.randint(1, 40))
        else:
            name = rng.choice(["CP-", "TBM", "STA"]) + str(rng.randint(1, 9)) + rng.choice(["", "A", "B"])
        if not ascii_only and rng.random() < 0.05:
            name = "ОП" + str(rng.randint(1, 50))
        if name not in seen:
            seen.add(name)
            names.append(name)
    return names


def gen_survey(rng, kind):
    n = count(rng)
    grid = Grid(rng)
    zd = rng.choice([2, 3, 3])
    if kind.startswith("PNEZD commas"):
        doc = Doc("survey export", kind, "utf-8", pick_eol(rng), rng.choice([".csv", ".txt"]))
        doc.final_eol = rng.random() < 0.8
        # A point without a code: an empty fifth field, or none at all.
        empty_code = None if kind.endswith("no fifth field") else ""
        for name in survey_names(rng, n):
            code = make_code(rng, "en") if rng.random() < 0.7 else None
            p = grid.point(rng, name, 3, zd, code)
            parts, coords = [name], {}
            for axis, v, d in (("X", p.x, 3), ("Y", p.y, 3), ("Z", p.z, zd)):
                parts.append(",")
                coords[axis] = len(parts)
                parts.append(text_of(v, d))
            if code is not None:
                parts += [",", code]
            elif empty_code is not None:
                parts.append(",")
            doc.add(parts, "point", p, coords)
        return doc
    if kind == "PNEZD blanks":
        doc = Doc("survey export", kind, "utf-8", pick_eol(rng), ".txt")
        doc.final_eol = rng.random() < 0.8
        names = survey_names(rng, n)
        described = set(rng.sample(range(n), max(1, (n + 1) // 2 + rng.randint(0, n // 2))))
        for k, name in enumerate(names):
            code = make_code(rng, "en") if k in described else None
            p = grid.point(rng, name, 3, zd, code)
            parts, coords = [name], {}
            for axis, v, d in (("X", p.x, 3), ("Y", p.y, 3), ("Z", p.z, zd)):
                parts.append(" ")
                coords[axis] = len(parts)
                parts.append(text_of(v, d))
            if code is not None:
                parts += [" ", code]
            doc.add(parts, "point", p, coords)
        return doc
    words, order, sep, language = SURVEY_HEADERS[kind]
    words = dict(words)
    if language == "en" and rng.random() < 0.2:
        words = {r: w.upper() if rng.random() < 0.5 else w.lower() for r, w in words.items()}
    codec = "utf-8" if language == "en" else rng.choice(["cp1251", "utf-8", "utf-8-bom"])
    doc = Doc("survey export", kind, codec, pick_eol(rng), ".csv")
    doc.final_eol = rng.random() < 0.85
    if order.endswith("D") and rng.random() < 0.2:
        order = order[:-1]
    mark = "," if language == "ru" and rng.random() < 0.6 else "."
    names = survey_names(rng, n, ascii_only=language == "en")
    pts = sheet_points(rng, grid, names, 3, zd, 0.7 if "D" in order else 0, language, numeric=True)

    def number(v, axis):
        return text_of(v, 3 if axis != "Z" else zd, mark)

    sheet(doc, rng, sep, words, order, number, points=pts)
    return doc


# ---------------------------------------------------------------- 4. Leica GSI

def gsi_word(wi, info, value, width):
    """A GSI word: two digits, four of information, a sign, the data."""
    sign = "-" if isinstance(value, int) and value < 0 else "+"
    data = str(abs(value)) if isinstance(value, int) else value
    assert len(data) <= width, (wi, data)
    return "%s%s%s%s" % (wi, info, sign, data.rjust(width, "0"))


UNIT_DECIMALS = {"0": 3, "6": 4, "8": 5}


def gen_gsi(rng, kind):
    """A total station's job: GSI-8 or GSI-16, remarks and station set-ups
    among the measured points."""
    wide = kind == "GSI-16"
    width = 16 if wide else 8
    unit = rng.choice("068")
    decimals = UNIT_DECIMALS[unit]
    # The largest coordinate the word holds, in metres.
    limit = (10 ** width - 1) // 10 ** decimals
    grid = Grid(rng, "ru" if wide and rng.random() < 0.6 else None, limit=None if wide else min(limit, 60000))
    doc = Doc("Leica GSI", kind, "ascii", pick_eol(rng), rng.choice([".gsi", ".GSI", ".txt"]), gsi=True)
    doc.final_eol = rng.random() < 0.8
    end_blank = rng.random() < 0.8
    n = count(rng)
    names = [name.replace("-", "") for name in
             make_names(rng, n, style=rng.choice(["numeric", "latin", "mixed"]), longest=width, ascii_only=True,
                        upper=rng.random() < 0.7)]
    block = 0

    def line(words, role, p=None, coords=None):
        parts = []
        for k, w in enumerate(words):
            if k:
                parts.append(" ")
            parts.append(w)
        if end_blank:
            parts.append(" ")
        if wide:
            parts[0] = "*" + parts[0]
        doc.add(parts, role, p, coords)

    def scaled(v):
        return v // 10 ** (5 - decimals)

    def next_block():
        nonlocal block
        block = block % 9999 + 1
        return "%04d" % block

    info = "..0" + unit
    if rng.random() < 0.7:
        line([gsi_word("41", next_block(), "0" * width, width),
              gsi_word("42", "....", rng.choice(["JOB1", "SITE7", "A12"]), width)], "remark")
    zd = rng.choice([1, 2, 3])
    for k, name in enumerate(names):
        if k == 0 or rng.random() < 0.03:
            st = grid.point(rng, "ST", decimals, decimals)
            line([gsi_word("11", next_block(), "ST%d" % rng.randint(1, 9), width),
                  gsi_word("84", info, scaled(st.y), width), gsi_word("85", info, scaled(st.x), width),
                  gsi_word("86", info, scaled(st.z), width), gsi_word("88", info, rng.randint(1200, 1800), width)],
                 "station")
        if rng.random() < 0.05:
            line([gsi_word("11", next_block(), "BS%d" % rng.randint(1, 9), width),
                  gsi_word("21", ".324", rng.randint(0, 39999999), width),
                  gsi_word("22", ".324", rng.randint(8000000, 11000000), width)], "angles")
        code = None
        if rng.random() < 0.3:
            code = rng.choice(["FENCE", "POLE", "TREE", "MH", "EP", "kerb", "wall", "CL2"])
        p = grid.point(rng, name, decimals, min(decimals, zd), code)
        words = [gsi_word("11", next_block(), name, width)]
        measured = rng.random() < 0.4
        if measured:
            words += [gsi_word("21", ".324", rng.randint(0, 39999999), width),
                      gsi_word("22", ".324", rng.randint(8000000, 11000000), width),
                      gsi_word("31", "..00", rng.randint(1000, 900000), width)]
        coords = {}
        for axis, wi, v in (("Y", "81", p.y), ("X", "82", p.x), ("Z", "83", p.z)):
            coords[axis] = len(words)
            words.append(gsi_word(wi, info, scaled(v), width))
        if measured:
            words.append(gsi_word("87", "..00", rng.randint(0, 2500), width))
        if code:
            words.append(gsi_word("71", "....", code, width))
        # Word k stands at index 2k of the line's parts.
        line(words, "point", p, {axis: 2 * k for axis, k in coords.items()})
    return doc


# ---------------------------------------------------------------- 5. damage

PREAMBLES = ["Каталог координат и высот", "Объект: ул. Ленина, д. 15", "Система координат МСК-50, зона 2",
             "Система высот Балтийская 1977", "Дата съёмки: 12.03.2024", "Исполнитель: Иванов И.И.",
             "Прибор: Leica TS06", "Project: Riverside", "Coordinate system: local", "Units: metres",
             "Surveyor: J. Smith", "Ведомость координат пунктов", "Заказчик ООО \"Стройпроект\""]
LOOKALIKES = {"0": "OoОо", "1": "lI", "2": "Z", "3": "З", "4": "Ч", "5": "S", "6": "б", "7": "T", "8": "B",
              "9": "g", ".": "ю", ",": "б"}


def count(rng):
    r = rng.random()
    if r < 0.35:
        return rng.randint(1, 10)
    if r < 0.85:
        return rng.randint(11, 60)
    return rng.randint(61, 300)


def damage(rng, doc, kind):
    doc.base, doc.family, doc.kind = doc.family, "damaged", kind
    pts = doc.point_recs()
    if kind == "cut-off last line":
        while doc.recs[-1].role != "point":
            doc.recs.pop()
        rec = doc.recs[-1]
        last = max(rec.coords.values())
        cut = rec.parts[:last]
        if not doc.gsi and rng.random() < 0.5:
            cut = cut[:-1]  # the separator before it gone too
        rec.parts = cut
        doc.final_eol = False
        rec.damage = Damage("cut off before the third coordinate")
    elif kind == "letter in a number":
        rec = rng.choice(pts)
        axis = rng.choice("XYZ")
        k = rec.coords[axis]
        text = rec.parts[k]
        spots = [i for i, c in enumerate(text) if c in LOOKALIKES and (not doc.gsi or i >= 7)]
        i = rng.choice(spots)
        letters = LOOKALIKES[text[i]]
        if doc.codec == "ascii":
            letters = "".join(c for c in letters if c.isascii()) or "x"
        rec.parts[k] = text[:i] + rng.choice(letters) + text[i + 1:]
        rec.damage = Damage("a letter in %s" % axis)
    elif kind == "number too large":
        rec = rng.choice(pts)
        axis = rng.choice("XYZ")
        k = rec.coords[axis]
        big = rng.choice(["-2E999", "1E400", "9e999", "2E308"])
        rec.parts[k] = '"%s"' % big if rec.parts[k].startswith('"') else big
        rec.damage = Damage("%s too large" % axis)
    elif kind == "zeroed sector":
        doc.sector = ("sector", rng)
    elif kind == "binary garbage":
        while True:
            blob = bytes(rng.randrange(256) for _ in range(rng.randint(100, 600)))
            pieces = re.split(b"\r\n|\r|\n", blob)
            if not any(piece.lstrip(b" \t").startswith((b"#", b"//", b";")) for piece in pieces):
                break
        if rng.random() < 0.5:
            blob += doc.eol.encode()
        doc.sector = ("garbage", (rng, blob))
    elif kind == "line in another encoding":
        rec = rng.choice(pts)
        p = rec.point
        p.name = make_names(rng, 1, style="cyrillic")[0] + "ю"
        if doc.row:
            if doc.order.endswith("D"):
                p.code = rng.choice(["опора", "люк", "угол здания"])
            rec.parts, rec.coords = doc.row(p, doc.order)
        else:
            rec.parts[rec.parts.index(next(x for x in rec.parts if x.strip()))] = p.name
        rec.raw = rec.text.encode("cp1251")
        rec.damage = Damage("a line in Windows-1251", p, required=True)
    elif kind == "second sheet joined":
        split = rng.randrange(1, len(pts))
        at = doc.recs.index(pts[split])
        other = doc.order.translate(str.maketrans("NE", "EN"))
        new = [Rec([doc.header_row(other)], "header", doc.eol, damage=Damage("a second header: " + other))]
        if rng.random() < 0.3:
            new.insert(0, Rec([""], "blank", doc.eol))
        for rec in pts[split:]:
            rec.parts, rec.coords = doc.row(rec.point, other)
        doc.recs[at:at] = new
    elif kind == "preamble":
        at = 1 if doc.recs[0].role == "sep" else 0
        lines = rng.sample(PREAMBLES, rng.randint(1, 5))
        new = []
        for text in lines:
            if doc.header_row is not None:
                seps = doc.header_row(doc.order).count(doc_separator(doc))
                text = quoted(text, doc_separator(doc)) + (doc_separator(doc) * seps if rng.random() < 0.4 else "")
            new.append(Rec([text], "preamble", doc.eol, damage=Damage("preamble")))
            if rng.random() < 0.2:
                new.append(Rec([""], "blank", doc.eol))
        doc.recs[at:at] = new
    elif kind == "header over a line lacking a number":
        rec = pts[0]
        axis = rng.choice("XYZ")
        k = rec.coords[axis]
        if doc.header_row is not None and rng.random() < 0.7:
            rec.parts[k] = ""  # an empty cell
        else:
            del rec.parts[k]
            del rec.parts[k - 1]
        rec.damage = Damage("%s missing" % axis)
    else:
        raise ValueError(kind)
    return doc


def doc_separator(doc):
    text = doc.header_row(doc.order)
    for sep in (";", "\t", ","):
        if sep in text:
            return sep
    return ","


# ---------------------------------------------------------------- the families

FAMILIES = [
    # family, weight, kinds, generator
    ("own shape", 20, list(CODECS) + ["decimal commas"], gen_own),
    ("Excel ru", 8, ["plain", "sep=;", "empty rows", "digit groups", "codes", "quoted", "empty columns"],
     gen_excel_ru),
    ("CSV en", 7, ["plain", "quoted text", "quotes and commas", "line break in quotes", "digit groups"], gen_csv_en),
    ("CSV ru comma", 4, ["LibreOffice", "Google Sheets"], gen_csv_ru_comma),
    ("Unicode text", 4, ["decimal comma", "decimal point"], gen_tsv_utf16),
    ("survey export", 20, ["PNEZD commas", "PNEZD commas, no fifth field", "PNEZD blanks"] + list(SURVEY_HEADERS),
     gen_survey),
    ("Leica GSI", 10, ["GSI-8", "GSI-16"], gen_gsi),
    ("damaged", 27, ["cut-off last line", "letter in a number", "number too large", "zeroed sector",
                     "binary garbage", "line in another encoding", "second sheet joined", "preamble",
                     "header over a line lacking a number"], None),
]

# Damage is done to the shapes the program says it reads, so that what a
# damaged file shows is the damage's doing.
DAMAGE_BASES = {
    "own shape": READ_CODECS,
    "Excel ru": ["plain", "sep=;", "empty rows", "digit groups", "codes", "quoted"],
    "CSV en": ["plain", "quoted text", "quotes and commas", "digit groups"],
    "CSV ru comma": ["LibreOffice", "Google Sheets"],
    "Unicode text": ["decimal comma", "decimal point"],
    "survey export": ["PNEZD commas", "PT,N,E,Z,CODE", "Name,Easting,Northing", "Номер;X;Y;H;Код", "Точка;X;Y;Z"],
    "Leica GSI": ["GSI-8", "GSI-16"],
}


def fits(kind, doc):
    """Whether a file can take a damage and keep a meaning worth checking."""
    pts = doc.point_recs()
    if len(pts) < 3 or doc.ambiguous:
        return False
    eight_bit = not is_utf16(doc.codec)
    headed = doc.header_row is not None
    if kind == "cut-off last line" or kind == "letter in a number":
        return True
    if kind == "number too large":
        return not doc.gsi
    if kind in ("zeroed sector", "binary garbage"):
        return eight_bit
    if kind == "line in another encoding":
        # Only where the rest is UTF-8 with letters Windows-1251 also has.
        others = [r.point.name for r in pts] + [r.text for r in doc.recs if r.role == "header"]
        # One of them is the line that will be pasted: two others must be
        # left, else one line of each encoding is a tie no reader can break.
        return doc.codec in ("utf-8", "utf-8-bom") and sum(has_cyrillic(t) for t in others) >= 3
    if kind == "second sheet joined":
        return headed and "N" in doc.order and "E" in doc.order
    if kind == "preamble":
        return not doc.gsi and (headed or doc.family == "own shape")
    if kind == "header over a line lacking a number":
        return headed or doc.family == "own shape"
    return False


def choose(rng, table):
    total = sum(row[1] for row in table)
    r = rng.uniform(0, total)
    for row in table:
        r -= row[1]
        if r <= 0:
            return row
    return table[-1]


def utf8_lookalike(case):
    """A one-byte file the program would rightly take for UTF-8."""
    if case.codec not in ("cp1251", "koi8-r", "cp866") or case.data.isascii():
        return False
    try:
        case.data.decode("utf-8")
        return True
    except UnicodeDecodeError:
        return False


def make(seed, index):
    """File `index` of the run with `seed`."""
    rng = random.Random("%s:%d" % (seed, index))
    family_row = choose(rng, FAMILIES)
    kind = rng.choice(family_row[2])
    for _ in range(1000):
        if family_row[0] == "damaged":
            base_family = choose(rng, [row for row in FAMILIES if row[3] is not None])
            doc = base_family[3](rng, rng.choice(DAMAGE_BASES[base_family[0]]))
            if not fits(kind, doc):
                continue
            doc = damage(rng, doc, kind)
        else:
            doc = family_row[3](rng, kind)
        case = doc.finish()
        if utf8_lookalike(case) or (family_row[0] == "damaged" and not case.damaged) or not case.points:
            continue
        case.note = "seed %s, file %d" % (seed, index)
        return case
    raise RuntimeError("no file for %s / %s" % (family_row[0], kind))
