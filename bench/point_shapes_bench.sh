#!/usr/bin/env bash
# korvala-cli on the same points in three shapes: the program's own (a
# header, then "name X Y Z"), an Excel export in a Russian locale
# (semicolons, decimal commas, a header of column names) and a total
# station's Leica GSI-16 job in millimetres. All must give the same list and
# drawing; the others may take at most 1.5 times as long as the own shape.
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
    # And as the instrument writes them: GSI-16 words, millimetres.
    tail -n +2 own.txt | awk '
        function padded(v) { while (length(v) < 16) v = "0" v; return v }
        function word(id, v,   sign) {
            sign = "+"
            if (substr(v, 1, 1) == "-") { sign = "-"; v = substr(v, 2) }
            sub(/\./, "", v)
            return id "..00" sign padded(v)
        }
        { printf "*11%04d+%s %s %s %s \r\n", NR % 10000, padded($1), word(81, $3), word(82, $2), word(83, $4) }' > gsi.txt
    shapes="own excel gsi"
    for shape in $shapes; do : > "$shape.times"; echo 0 > "$shape.peak"; done
    for ((r = 0; r < runs; r++)); do
        for shape in $shapes; do
            rm -rf run && mkdir run && cp "$shape.txt" run/pts.txt
            sync
            # Names of up to 11 characters: a field of 16 keeps them whole
            # in every shape, so the lists can be compared.
            /usr/bin/python3 "$here/timed.py" time.txt /dev/null "$cli" --name-width 16 run/pts.txt
            read -r t _ kb < time.txt
            echo "$t" >> "$shape.times"
            if ((kb > $(cat "$shape.peak"))); then echo "$kb" > "$shape.peak"; fi
            mv run/pts.txt "$shape.list"
            mv run/pts.txt.dxf "$shape.dxf"
        done
        for shape in excel gsi; do
            cmp -s own.list "$shape.list" || { echo "the lists of $shape and own differ" >&2; exit 1; }
            cmp -s own.dxf "$shape.dxf" || { echo "the drawings of $shape and own differ" >&2; exit 1; }
        done
    done
    own=$(median < own.times)
    for shape in $shapes; do
        t=$(median < "$shape.times")
        printf '| %s | %s | %.3f | %s | %.0f |\n' "$n" "$shape" "$t" \
            "$(awk -v a="$t" -v b="$own" 'BEGIN { printf "%.2f", a / b }')" \
            "$(awk -v k="$(cat "$shape.peak")" 'BEGIN { print k / 1024 }')"
    done
    for shape in excel gsi; do
        awk -v a="$(median < "$shape.times")" -v b="$own" 'BEGIN { exit !(a <= 1.5 * b) }' \
            || { echo "the $shape shape took more than 1.5 times as long" >&2; exit 1; }
    done
    rm -rf run ./*.txt ./*.list ./*.dxf ./*.times ./*.peak
done
