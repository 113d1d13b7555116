"""Writes short point files with Russian names and codes, each in one of
Windows-1251, KOI8-R and CP866, for measuring how often a code page detector
names the right one. Names are written as surveyors write them: codes and
abbreviations, numbers attached or apart, in capitals, lower case or
capitalised, a few codes repeated over 1 to 20 lines with Cyrillic among
lines of numbered points.

Usage: python3 bench/code_page_texts.py OUT_DIR [FILES_PER_CELL] [SEED]
Writes OUT_DIR/<code page>-<cyrillic lines>-<k>.txt and OUT_DIR/index.tsv
(file, code page, Cyrillic lines, case, and for a file of 3 Cyrillic lines or
more also a copy with one of them in another code page or UTF-8: that code
page and the line, from 1).
"""
import os
import random
import sys

CODE_PAGES = {"Windows-1251": "cp1251", "KOI8-R": "koi8_r", "CP866": "cp866"}
CYRILLIC_LINES = [1, 2, 3, 5, 10, 20]

# Words and codes of a topographic survey: objects, their short forms, the
# kinds of points.
WORDS = [
    "опора", "оп", "столб", "ст", "кол", "угол", "угол здания", "уг", "здание", "зд",
    "ЛЭП", "опора ЛЭП", "ВЛ", "КЛ", "ТП", "бровка", "бр", "подошва", "под", "откос",
    "забор", "заб", "ограждение", "огр", "дерево", "дер", "куст", "пень", "береза", "сосна",
    "ель", "тополь", "липа", "клен", "колодец", "кол-ц", "люк", "лк", "репер", "Рп",
    "марка", "пикет", "пк", "точка", "т", "тчк", "станция", "ст", "ось", "ось дороги",
    "бордюр", "борт", "асфальт", "асф", "граница", "гр", "газон", "тротуар", "тр", "кювет",
    "канава", "труба", "мост", "дорога", "грунт", "щебень", "плита", "фонарь", "светофор",
    "знак", "вход", "крыльцо", "ступени", "отмостка", "стена", "цоколь", "ворота", "калитка",
    "ливневка", "канализация", "водопровод", "газопровод", "теплосеть", "связь", "кабель",
    "урез", "урез воды", "вода", "ручей", "пруд", "болото", "луг", "пашня", "лес", "ж/б",
    "жб", "мет", "дер забор", "гидрант", "ПГ", "КНС", "ГРП", "съемка", "сп", "ГГС",
    "ОМС", "пункт", "центр", "низ", "верх", "рельс", "ж/д", "насыпь", "выемка", "ёлка",
    "ёмкость", "подъезд", "въезд", "съезд", "шахта", "щит", "юг", "эл", "яма", "хоз",
    "цех", "фундамент", "чаша", "гараж", "сарай", "навес", "теплица", "баня",
]

# One case for the whole file, or each line its own.
CASES = ["lower", "upper", "capitalised", "as written", "mixed"]


def styled(word, case):
    if case == "lower":
        return word.lower()
    if case == "upper":
        return word.upper()
    if case == "capitalised":
        return word[:1].upper() + word[1:].lower()
    return word


def name(rng, word, case):
    text = styled(word, case)
    form = rng.randrange(6)
    if form == 0:
        return text
    if form == 1:
        return "%s%d" % (text, rng.randint(1, 120))
    if form == 2:
        return "%s %d" % (text, rng.randint(1, 40))
    if form == 3:
        return "%s%d+%02d" % (text, rng.randint(0, 30), rng.randint(0, 99))
    if form == 4:
        return "%d%s" % (rng.randint(1, 300), text)
    return "%s-%d" % (text, rng.randint(1, 9))


def point_file(rng, cyrillic_lines, case):
    codes = [rng.choice(WORDS) for _ in range(rng.randint(1, 6))]
    ascii_lines = rng.randint(0, 30)
    kinds = [True] * cyrillic_lines + [False] * ascii_lines
    rng.shuffle(kinds)
    separator = rng.choice([",", " ", "\t", ";"])
    lines = []
    for k, cyrillic in enumerate(kinds, 1):
        line_case = rng.choice(CASES[:4]) if case == "mixed" else case
        label = name(rng, rng.choice(codes), line_case) if cyrillic else str(k)
        x = rng.uniform(400000, 500000)
        y = rng.uniform(2100000, 2200000)
        z = rng.uniform(100, 200)
        if cyrillic and rng.random() < 0.5:  # a code beside a numbered point
            fields = [str(k), "%.3f" % x, "%.3f" % y, "%.3f" % z, label]
        else:
            fields = [label, "%.3f" % x, "%.3f" % y, "%.3f" % z]
        lines.append(separator.join(fields))
    return lines, [k for k, cyrillic in enumerate(kinds) if cyrillic]


def encoded(lines, codecs):
    return b"".join(line.encode(codec) + b"\r\n" for line, codec in zip(lines, codecs))


def main():
    out = sys.argv[1]
    per_cell = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "index.tsv"), "w") as index:
        for page, codec in CODE_PAGES.items():
            for n in CYRILLIC_LINES:
                for k in range(per_cell):
                    case = rng.choice(CASES)
                    lines, cyrillic = point_file(rng, n, case)
                    file = "%s-%d-%d.txt" % (page, n, k)
                    with open(os.path.join(out, file), "wb") as f:
                        f.write(encoded(lines, [codec] * len(lines)))
                    index.write("%s\t%s\t%d\t%s\t\t\n" % (file, page, n, case))
                    if n < 3:
                        continue
                    # The same file with one Cyrillic line from elsewhere.
                    planted = rng.choice(cyrillic)
                    other = rng.choice([p for p in CODE_PAGES if p != page] + ["UTF-8"])
                    codecs = [codec] * len(lines)
                    codecs[planted] = CODE_PAGES.get(other, "utf-8")
                    file = "%s-%d-%d-%s.txt" % (page, n, k, other)
                    with open(os.path.join(out, file), "wb") as f:
                        f.write(encoded(lines, codecs))
                    index.write("%s\t%s\t%d\t%s\t%s\t%d\n" % (file, page, n, case, other, planted + 1))


if __name__ == "__main__":
    main()
