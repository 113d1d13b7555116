"""Writes a point file of N coded points as an office's CSV has them
(Name;X;Y;Z;Code, decimal commas), a third of them on lines: road edges of
many strings, fences, buildings begun by B; the rest point codes (trees,
poles, wells) and a few codes no table knows; and the code table for them.
   make_coded_points.py points.csv table.csv N
"""
import random
import sys

path, table_path, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
rng = random.Random(33)
with open(table_path, "w", encoding="utf-8") as table:
    table.write("code;layer;colour;symbol;line\n"
                "EP;Край дороги;1;circle;line\n"
                "ЗАБ;Заборы;3;cross;line\n"
                "BLD;Здания;5;square;area\n"
                "TREE;Деревья;94;triangle;point\n"
                "POLE;Опоры;2;circle;point\n"
                "WELL;Колодцы;4;square;point\n")
with open(path, "w", encoding="utf-8", newline="") as out:
    out.write("Name;X;Y;Z;Code\r\n")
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
