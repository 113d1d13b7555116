#!/usr/bin/env bash
# korvala-cli on the same points in two shapes: the program's own (a header,
# then "name X Y Z") and an Excel export in a Russian locale (semicolons,
# decimal commas, a header of column names). Both must give the same list
# and drawing; the second may take at most 1.5 times as long.
#   bench/point_shapes_bench.sh <build dir> [runs]   (target korvala-cli built)
#   POINTS="100000" bench/point_shapes_bench.sh ...   other sizes
# Prints a markdown table: median elapsed time of `runs` runs (default 5,
# taken in turns), the ratio, and the peak RSS.
set -euo pipefail
build=${1:?usage: point_shapes_bench.sh <build dir> [runs]}
runs=${2:-5}
here=$(dirname "$(realpath "$0")")
cli=$(realpath "$build/console/korvala-cli")
work=$(mktemp -d "${TMPDIR:-/tmp}/korvala_shapes_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

median() { sort -g | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }

echo "korvala-cli: $cli; $runs runs each, in turns; $(nproc) cores"
echo
echo "| points | shape | median s | ratio | peak RSS MB |"
echo "|---:|---|---:|---:|---:|"
for n in ${POINTS:-1000000}; do
    cd "$work"
    /usr/bin/python3 "$here/make_points.py" own.txt "$n"
    # The same points as Excel saves them with a Russian locale.
    { printf 'Имя;X;Y;Z\r\n'; tail -n +2 own.txt | tr ' .' ';,' | sed 's/$/\r/'; } > excel.txt
    for shape in own excel; do : > "$shape.times"; echo 0 > "$shape.peak"; done
    for ((r = 0; r < runs; r++)); do
        for shape in own excel; do
            rm -rf run && mkdir run && cp "$shape.txt" run/pts.txt
            sync
            /usr/bin/python3 "$here/timed.py" time.txt /dev/null "$cli" run/pts.txt
            read -r t _ kb < time.txt
            echo "$t" >> "$shape.times"
            if ((kb > $(cat "$shape.peak"))); then echo "$kb" > "$shape.peak"; fi
            mv run/pts.txt "$shape.list"
            mv run/pts.txt.dxf "$shape.dxf"
        done
        cmp -s own.list excel.list || { echo "the lists differ" >&2; exit 1; }
        cmp -s own.dxf excel.dxf || { echo "the drawings differ" >&2; exit 1; }
    done
    own=$(median < own.times)
    excel=$(median < excel.times)
    for shape in own excel; do
        t=$(median < "$shape.times")
        printf '| %s | %s | %.3f | %s | %.0f |\n' "$n" "$shape" "$t" \
            "$(awk -v a="$t" -v b="$own" 'BEGIN { printf "%.2f", a / b }')" \
            "$(awk -v k="$(cat "$shape.peak")" 'BEGIN { print k / 1024 }')"
    done
    awk -v a="$excel" -v b="$own" 'BEGIN { exit !(a <= 1.5 * b) }' \
        || { echo "the Excel shape took more than 1.5 times as long" >&2; exit 1; }
    rm -rf run ./*.txt ./*.list ./*.dxf ./*.times ./*.peak
done
