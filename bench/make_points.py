#!/usr/bin/python3
"""Writes a source point file for the benchmarks: a header line, then
`PointName X Y Z` lines like an instrument dump of a survey site.

    bench/make_points.py <file> [points]     (default 1,000,000)

Deterministic (fixed seed): the same count gives the same bytes.
"""
import random
import sys

PREFIXES = ("pt", "pp", "vrt_", "ctpp_", "k", "gr", "st")


def write_points(out, count):
    rng = random.Random(20261215)
    # A site a few kilometres wide in a local grid with six-digit northings.
    x0, y0 = 456_000.0, -1_500.0
    lines = ["%d\n" % count]
    for i in range(1, count + 1):
        name = "%s%d" % (PREFIXES[rng.randrange(len(PREFIXES))], i)
        x = x0 + rng.uniform(0.0, 4000.0)
        y = y0 + rng.uniform(0.0, 3000.0)
        z = 180.0 + rng.uniform(0.0, 60.0)
        lines.append("%s %.3f %.3f %.3f\n" % (name, x, y, z))
        if len(lines) >= 65536:
            out.write("".join(lines))
            lines.clear()
    out.write("".join(lines))


def main():
    path = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
    with open(path, "w", encoding="ascii", newline="\n") as out:
        write_points(out, count)


if __name__ == "__main__":
    main()
