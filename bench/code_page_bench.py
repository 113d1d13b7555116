"""How often the code page detector names the code page of short generated
point files (bench/code_page_texts.py), by code page and number of lines
with Cyrillic, beside Debian's uchardet (apt-get install uchardet) on the
same files when it is installed. Also: how many clean files get a line named
unreadable, and for files with one line planted from another code page or
UTF-8, how often the file keeps its code page with exactly that line named.

Usage: python3 bench/code_page_bench.py build/bench/code_page_detect [FILES_PER_CELL] [SEED]
"""
import collections
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
UCHARDET_NAMES = {"WINDOWS-1251": "Windows-1251", "KOI8-R": "KOI8-R", "IBM866": "CP866"}


def run_in_chunks(command, files):
    out = {}
    for k in range(0, len(files), 500):
        text = subprocess.run(command + files[k: k + 500], check=True, capture_output=True, text=True).stdout
        for line in text.splitlines():
            out[line.split("\t")[0] if "\t" in line else line.rsplit(": ", 1)[0]] = line
    return out


def percent(hits, total):
    return "%5.1f" % (100.0 * hits / total) if total else "    -"


def table(title, rows, columns, cell):
    width = max(7, max(len(str(c)) for c in columns) + 2)
    print(title)
    print("%-14s" % "" + "".join("%*s" % (width, c) for c in columns))
    for r in rows:
        print("%-14s" % r + "".join("%*s" % (width, cell(r, c)) for c in columns))
    print()


def distinct_words(path):
    """How many distinct runs of non-ASCII bytes a file holds: a code
    repeated down the file tells no more than once."""
    runs = re.findall(rb"[\x80-\xff]+", open(path, "rb").read())
    n = len(set(runs))
    return str(n) if n < 4 else "4+"


def main():
    driver = os.path.abspath(sys.argv[1])
    per_cell = sys.argv[2] if len(sys.argv) > 2 else "200"
    seed = sys.argv[3] if len(sys.argv) > 3 else "2"
    folder = tempfile.mkdtemp(prefix="code-pages-")
    try:
        subprocess.run([sys.executable, os.path.join(HERE, "code_page_texts.py"), folder, per_cell, seed], check=True)
        index = [line.rstrip("\n").split("\t") for line in open(os.path.join(folder, "index.tsv"))]
        files = [os.path.join(folder, row[0]) for row in index]
        ours = run_in_chunks([driver], files)
        theirs = {}
        if shutil.which("uchardet"):
            clean = [os.path.join(folder, row[0]) for row in index if not row[4]]
            theirs = run_in_chunks(["uchardet"], clean)

        pages = ["Windows-1251", "KOI8-R", "CP866"]
        counts = sorted({int(row[2]) for row in index})
        columns = [str(n) for n in counts] + ["all"]
        right = collections.Counter()
        total = collections.Counter()
        uright = collections.Counter()
        warned = collections.Counter()
        planted_right = collections.Counter()
        planted_total = collections.Counter()
        by_case = collections.Counter()
        by_words = collections.Counter()
        by_words_total = collections.Counter()
        uby_words = collections.Counter()
        by_case_total = collections.Counter()
        mistaken = collections.Counter()
        for row in index:
            file, page, n, case, other, line = row[0], row[1], row[2], row[3], row[4], row[5]
            path = os.path.join(folder, file)
            _, found, named = ours[path].split("\t")
            if other:
                planted_total[page, other] += 1
                planted_right[page, other] += found == page and named == line
                continue
            for key in (n, "all"):
                total[page, key] += 1
                right[page, key] += found == page
                warned[page, key] += bool(named)
                if theirs:
                    uright[page, key] += UCHARDET_NAMES.get(theirs[path].rsplit(": ", 1)[1]) == page
            by_case_total[page, case] += 1
            by_case[page, case] += found == page
            words = distinct_words(path)
            by_words_total[page, words] += 1
            by_words[page, words] += found == page
            if theirs:
                uby_words[page, words] += UCHARDET_NAMES.get(theirs[path].rsplit(": ", 1)[1]) == page
            if found != page:
                mistaken[page, found] += 1

        table("Ours: files whose code page is found, % (by lines with Cyrillic)", pages, columns,
              lambda r, c: percent(right[r, c], total[r, c]))
        if theirs:
            table("uchardet: the same files, %", pages, columns, lambda r, c: percent(uright[r, c], total[r, c]))
        cases = ["lower", "upper", "capitalised", "as written", "mixed"]
        table("Ours by case of the names, %", pages, cases, lambda r, c: percent(by_case[r, c], by_case_total[r, c]))
        word_columns = ["1", "2", "3", "4+"]
        table("Ours by distinct Cyrillic words in the file (as written), %", pages, word_columns,
              lambda r, c: percent(by_words[r, c], by_words_total[r, c]))
        if theirs:
            table("uchardet by distinct Cyrillic words, %", pages, word_columns,
                  lambda r, c: percent(uby_words[r, c], by_words_total[r, c]))
        table("Files by distinct Cyrillic words", pages, word_columns, lambda r, c: by_words_total[r, c])
        table("Ours: taken for another code page (files)", pages, pages, lambda r, c: mistaken[r, c])
        table("Ours: clean files with a line named unreadable, %", pages, columns,
              lambda r, c: percent(warned[r, c], total[r, c]))
        table("Ours: one planted line; code page kept and only that line named, %", pages,
              pages + ["UTF-8"], lambda r, c: percent(planted_right[r, c], planted_total[r, c]))
        print("%s files per code page and number of lines, seed %s" % (per_cell, seed))
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
