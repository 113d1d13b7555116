"""Writes a point file of N coded points as an office's CSV has them
(Name;X;Y;Z;Code, decimal commas), a third of them on lines: road edges of
many strings, fences, buildings begun by B; the rest point codes (trees,
poles, wells) and a few codes no table knows; and the code table for them.
The points lie anywhere, each line's from one end of the area to the other
(the worst a preview can get); "surveyed" lays them out as a survey has
them: each road edge string a walk of five metres a step, fences of a few
metres a step, buildings small rectangles side by side, point codes in
clusters.
   make_coded_points.py points.csv table.csv N [surveyed|anywhere]
"""
import math
import random
import sys

path, table_path, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
surveyed = len(sys.argv) > 4 and sys.argv[4] == "surveyed"
rng = random.Random(33)
with open(table_path, "w", encoding="utf-8") as table:
    table.write("code;layer;colour;symbol;line\n"
                "EP;Край дороги;1;circle;line\n"
                "ЗАБ;Заборы;3;cross;line\n"
                "BLD;Здания;5;square;area\n"
                "TREE;Деревья;94;triangle;point\n"
                "POLE;Опоры;2;circle;point\n"
                "WELL;Колодцы;4;square;point\n")


def surveyed_points(out):
    """Runs of a few hundred points at a random place each, the same share
    of codes as the points anywhere."""
    n = 0

    def put(x, y, code):
        nonlocal n
        n += 1
        z = rng.uniform(100, 300)
        out.write(("P%d;%.3f;%.3f;%.3f;%s\r\n" % (n, x, y, z, code)).replace(".", ","))

    string = 0
    while n < count:
        k = rng.random()
        x, y = rng.uniform(-20000, 20000), rng.uniform(-20000, 20000)
        if k < 0.15:
            # Both edges of a road, each its own string, begun afresh.
            heading = rng.uniform(0, 2 * math.pi)
            string = string % 39 + 1
            for side in (0, 1):
                ex, ey = x + 8 * side * math.sin(heading), y - 8 * side * math.cos(heading)
                turn = heading
                for i in range(min(200, count - n)):
                    put(ex, ey, "EP%d%s" % (string + side, " B" if i == 0 else ""))
                    turn += rng.uniform(-0.05, 0.05)
                    ex, ey = ex + 5 * math.cos(turn), ey + 5 * math.sin(turn)
        elif k < 0.25:
            for i in range(min(50, count - n)):
                put(x, y, "ЗАБ1" + (" B" if i == 0 else ""))
                x, y = x + rng.uniform(2, 4), y + rng.uniform(-1, 1)
        elif k < 0.333:
            for b in range(min(40, (count - n) // 4)):
                w, h = rng.uniform(6, 20), rng.uniform(6, 20)
                bx = x + 30 * b
                for i, (cx, cy) in enumerate(((bx, y), (bx + w, y), (bx + w, y + h), (bx, y + h))):
                    put(cx, cy, "BLD B" if i == 0 else "BLD")
            if count - n < 4:
                put(x, y, "TREE")
        else:
            for _ in range(min(300, count - n)):
                code = rng.choice(("TREE", "POLE", "WELL")) if rng.random() < 0.985 else "XX%d" % rng.randrange(5)
                put(x + rng.uniform(0, 300), y + rng.uniform(0, 300), code)


with open(path, "w", encoding="utf-8", newline="") as out:
    out.write("Name;X;Y;Z;Code\r\n")
    if surveyed:
        surveyed_points(out)
        sys.exit(0)
    building = 0
    for i in range(count):
        k = rng.random()
        if k < 0.15:
            code = "EP%d" % rng.randrange(1, 40)
        elif k < 0.25:
            code = "ЗАБ%d" % rng.randrange(1, 10)
        elif k < 0.333:
            code = "BLD B" if building % 4 == 0 else "BLD"
            building += 1
        elif k < 0.99:
            code = rng.choice(("TREE", "POLE", "WELL"))
        else:
            code = "XX%d" % rng.randrange(5)
        x = rng.uniform(-20000, 20000)
        y = rng.uniform(-20000, 20000)
        z = rng.uniform(100, 300)
        out.write(("P%d;%.3f;%.3f;%.3f;%s\r\n" % (i + 1, x, y, z, code)).replace(".", ","))
