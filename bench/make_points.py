#!/usr/bin/python3
"""Writes a source point file for the benchmarks: a header line, then
`PointName X Y Z` lines like an instrument dump of a survey site.

    bench/make_points.py <file> [points] [--long-names]
                                            (default 1,000,000 points)

Names fit the list's field of 8 characters, so that a run measures the
conversion; with --long-names they run to 12 (vrt_123456, ctpp_1000000)
and a run measures what telling the cut names costs too.

Deterministic (fixed seed): the same count gives the same bytes.
"""
import random
import sys

PREFIXES = ("pt", "pp", "vrt_", "ctpp_", "k", "gr", "st")


def write_points(out, count, long_names=False):
    rng = random.Random(20261215)
    # A site a few kilometres wide in a local grid with six-digit northings.
    x0, y0 = 456_000.0, -1_500.0
    lines = ["%d\n" % count]
    for i in range(1, count + 1):
        name = "%s%d" % (PREFIXES[rng.randrange(len(PREFIXES))], i)
        if not long_names and len(name) > 8:
            name = "p%d" % i
        x = x0 + rng.uniform(0.0, 4000.0)
        y = y0 + rng.uniform(0.0, 3000.0)
        z = 180.0 + rng.uniform(0.0, 60.0)
        lines.append("%s %.3f %.3f %.3f\n" % (name, x, y, z))
        if len(lines) >= 65536:
            out.write("".join(lines))
            lines.clear()
    out.write("".join(lines))


def main():
    args = [a for a in sys.argv[1:] if a != "--long-names"]
    path = args[0]
    count = int(args[1]) if len(args) > 1 else 1_000_000
    with open(path, "w", encoding="ascii", newline="\n") as out:
        write_points(out, count, "--long-names" in sys.argv[1:])


if __name__ == "__main__":
    main()
