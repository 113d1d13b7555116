#!/usr/bin/env bash
# The whole console run on a million points beside copying the same bytes:
# the source in, and the backup, the list and the drawing out, each flushed
# to the disk as the run's saves are. The runs take turns, so a drift of the
# machine's speed moves both sides of a ratio alike.
#   bench/console_copy_bench.sh <build dir> [runs] [points]
# Cases: names within the field (the conversion), names longer than the
# field (what telling 283,000 cut names adds), --3d and --attributes.
# Prints a markdown table: median wall time, its ratio to the copy (paired
# run by run) and to the default run, peak RSS beside the drawing's size.
set -euo pipefail
build=${1:?usage: console_copy_bench.sh <build dir> [runs] [points]}
runs=${2:-5}
points=${3:-1000000}
here=$(dirname "$(realpath "$0")")
cli=$(realpath "$build/console/korvala-cli")
work=$(mktemp -d "${TMPDIR:-/tmp}/korvala_console_copy.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir run copy

# One timed run: "elapsed_s peak_kB".
timed() {
    sync
    /usr/bin/python3 "$here/timed.py" time.txt /dev/null "$@"
    read -r t _ kb < time.txt
    echo "$t $kb"
}
median() { sort -g | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }

echo "korvala-cli: $cli; $points points, $runs paired runs each; $(nproc) cores"
echo
echo "| case | median s | / copy | / default run | peak RSS MB | peak / drawing |"
echo "|---|---:|---:|---:|---:|---:|"
default_s=""
for case in default long-names --3d --attributes; do
    opts=()
    names=()
    case $case in
    long-names) names=(--long-names) ;;
    default) ;;
    *) opts=("$case") ;;
    esac
    /usr/bin/python3 "$here/make_points.py" src.txt "$points" "${names[@]}"
    # The bytes the run writes, for the copy to write too.
    rm -f run/*
    cp src.txt run/pts.txt
    (cd run && "$cli" "${opts[@]}" pts.txt >/dev/null 2>&1)
    cp run/pts.txt list.bin
    cp run/pts.txt.dxf drawing.bin
    drawing=$(stat -c %s drawing.bin)
    times=() ratios=() peak=0
    for ((r = 0; r < runs; r++)); do
        rm -f run/*
        cp src.txt run/pts.txt
        read -r t kb < <(cd run && timed "$cli" "${opts[@]}" pts.txt 2>/dev/null)
        rm -f copy/*
        read -r c _ < <(timed sh -c 'cp src.txt copy/bak && cp list.bin copy/list && cp drawing.bin copy/drawing \
            && sync copy/bak copy/list copy/drawing')
        times+=("$t")
        ratios+=("$(awk -v a="$t" -v b="$c" 'BEGIN { print a / b }')")
        if ((kb > peak)); then peak=$kb; fi
    done
    s=$(printf '%s\n' "${times[@]}" | median)
    ratio=$(printf '%s\n' "${ratios[@]}" | median)
    [[ $case == default ]] && default_s=$s
    awk -v c="$case" -v s="$s" -v r="$ratio" -v d="$default_s" -v kb="$peak" -v b="$drawing" 'BEGIN {
        printf "| %s | %.3f | %.2f | %.2f | %.0f | %.2f |\n", c, s, r, s / d, kb / 1024, kb * 1024 / b }'
done
