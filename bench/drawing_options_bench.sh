#!/usr/bin/env bash
# The drawing of a working list with each drawing option against the flat
# drawing of the same list: points at their elevation (--3d), block
# attributes (--attributes), both. Target: each within 1.3 times the flat
# drawing's time.
#   bench/drawing_options_bench.sh <build dir> [runs]
#                                   (target dxf_write_driver built)
#   POINTS="100000" bench/drawing_options_bench.sh ...   other sizes
# Prints a markdown table: median elapsed time of `runs` runs (default 5,
# taken in turns), the ratio to the flat drawing, the peak RSS and the
# drawing's size.
set -euo pipefail
build=${1:?usage: drawing_options_bench.sh <build dir> [runs]}
runs=${2:-5}
here=$(dirname "$(realpath "$0")")
driver=$(realpath "$build/bench/dxf_write_driver")
work=$(mktemp -d "${TMPDIR:-/tmp}/korvala_options_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

median() { sort -g | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }

options=("" "--3d" "--attributes" "--3d --attributes")
echo "dxf_write_driver: $driver; $runs runs each, in turns; $(nproc) cores"
echo
echo "| points | options | median s | ratio | peak RSS MB | drawing MB |"
echo "|---:|---|---:|---:|---:|---:|"
for n in ${POINTS:-1000000}; do
    "$driver" --points "$n" "$work/00.txt"
    declare -A times=() peaks=() sizes=()
    for ((run = 0; run < runs; run++)); do
        for i in "${!options[@]}"; do
            # shellcheck disable=SC2086 # the options are words
            /usr/bin/python3 "$here/timed.py" "$work/time.txt" /dev/null \
                "$driver" ${options[$i]} "$work/00.txt" "$work/01.dxf"
            read -r elapsed _ peak < "$work/time.txt"
            times[$i]+="$elapsed "
            peaks[$i]=$peak
            sizes[$i]=$(stat -c %s "$work/01.dxf")
        done
    done
    flat=$(tr ' ' '\n' <<< "${times[0]}" | grep . | median)
    for i in "${!options[@]}"; do
        m=$(tr ' ' '\n' <<< "${times[$i]}" | grep . | median)
        printf '| %s | %s | %.3f | %.2f | %d | %.1f |\n' "$n" "${options[$i]:-(flat)}" "$m" \
            "$(awk -v a="$m" -v b="$flat" 'BEGIN { print a / b }')" "$((peaks[$i] / 1024))" \
            "$(awk -v s="${sizes[$i]}" 'BEGIN { print s / 1e6 }')"
    done
    unset times peaks sizes
    rm -f "$work/00.txt" "$work/01.dxf"
done
