#!/usr/bin/env bash
# The whole normalisation ("Упорядочить": backup, copy, three passes, log
# lines, save over the source) on a generated 1,000,000-point file, beside one
# gawk pass that reformats the same file into the same columns, which is what
# a user would otherwise script.
#   bench/normalise_bench.sh <build dir> [runs] [points]
# Target: the normalisation at least 2x faster than gawk; peak memory within
# 3x of the source file's size.
set -euo pipefail
build=${1:?usage: normalise_bench.sh <build dir> [runs] [points]}
runs=${2:-3}
points=${3:-1000000}
here=$(dirname "$(realpath "$0")")
driver=$(realpath "$build/bench/normalise_driver")
work=$(mktemp -d "${TMPDIR:-/tmp}/korvala_normalise_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
/usr/bin/python3 "$here/make_points.py" source.txt "$points" >/dev/null
size=$(stat -c %s source.txt)

median() { sort -g | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }

k_times=() g_times=() k_peak=0 g_peak=0
for ((r = 0; r < runs; r++)); do
    cp source.txt pts.txt
    sync
    /usr/bin/time -f '%e %M' -o time.txt "$driver" pts.txt
    read -r t kb < time.txt; k_times+=("$t"); ((kb > k_peak)) && k_peak=$kb
    sync
    /usr/bin/time -f '%e %M' -o time.txt gawk 'NR > 1 && NF >= 4 {
        printf "%8s%11.3f%12.3f%8.3f\r\n", $(NF-3), $(NF-2), $(NF-1), $NF }' source.txt > gawk.txt
    read -r t kb < time.txt; g_times+=("$t"); ((kb > g_peak)) && g_peak=$kb
done
k=$(printf '%s\n' "${k_times[@]}" | median)
g=$(printf '%s\n' "${g_times[@]}" | median)
awk -v k="$k" -v g="$g" -v kp="$k_peak" -v gp="$g_peak" -v s="$size" -v n="$points" 'BEGIN {
    printf "| %d points, source %.1f MB | median s | peak RSS MB | peak / source |\n", n, s / 1e6
    printf "|---|---:|---:|---:|\n"
    printf "| normalisation | %.2f | %.0f | %.2f |\n", k, kp / 1024, kp * 1024 / s
    printf "| gawk, one pass | %.2f | %.0f | %.2f |\n", g, gp / 1024, gp * 1024 / s
    printf "gawk / normalisation: %.2fx\n", g / k
}'
