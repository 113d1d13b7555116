#!/usr/bin/env bash
# The whole console run on a million coded points (an office's CSV, a third
# of them on lines) with a code table beside the same run without one, in
# turns. Target: within 1.3 times, memory flat.
#   bench/code_table_bench.sh <build dir> [runs] [points]
# Prints a markdown table: median wall time and peak RSS of each, the
# median of the paired ratios, the drawings' sizes.
set -euo pipefail
build=${1:?usage: code_table_bench.sh <build dir> [runs] [points]}
runs=${2:-5}
points=${3:-1000000}
here=$(dirname "$(realpath "$0")")
cli=$(realpath "$build/console/korvala-cli")
work=$(mktemp -d "${TMPDIR:-/tmp}/korvala_codes_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
/usr/bin/python3 "$here/make_coded_points.py" src.csv table.csv "$points"

# One timed run in a fresh folder: "elapsed_s peak_kB drawing_bytes".
timed() {
    rm -rf run && mkdir run && cp src.csv run/pts.csv
    sync
    (cd run && /usr/bin/python3 "$here/timed.py" ../time.txt /dev/null "$cli" "$@" pts.csv)
    read -r t _ kb < time.txt
    echo "$t $kb $(stat -c %s run/pts.csv.dxf)"
}
median() { sort -g | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }

with=() without=() ratios=() peak_with=0 peak_without=0
for ((r = 0; r < runs; r++)); do
    read -r a akb asize < <(timed --codes "$work/table.csv")
    read -r b bkb bsize < <(timed)
    with+=("$a") without+=("$b")
    ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { print a / b }')")
    ((akb > peak_with)) && peak_with=$akb
    ((bkb > peak_without)) && peak_without=$bkb
done
echo "korvala-cli: $cli; $points points, $runs paired runs; $(nproc) cores"
echo
echo "| run | median s | peak RSS MB | drawing MB |"
echo "|---|---:|---:|---:|"
awk -v s="$(printf '%s\n' "${without[@]}" | median)" -v kb="$peak_without" -v b="$bsize" \
    'BEGIN { printf "| without a table | %.3f | %.0f | %.1f |\n", s, kb / 1024, b / 1e6 }'
awk -v s="$(printf '%s\n' "${with[@]}" | median)" -v kb="$peak_with" -v b="$asize" \
    'BEGIN { printf "| with the table | %.3f | %.0f | %.1f |\n", s, kb / 1024, b / 1e6 }'
echo
echo "with / without, median of the pairs: $(printf '%s\n' "${ratios[@]}" | median)"
