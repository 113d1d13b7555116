#!/usr/bin/env bash
# Drawing speed and memory against a plain copy of a file of the same size.
#   bench/dxf_bench.sh <build dir>   (target dxf_write_driver must be built)
# Target: the 1,000,000-point drawing within 5x of cp; the same peak memory
# for 100,000 and 1,000,000 points. Each is timed twice: into the page cache,
# and until the file is on disk (sync of the written file).
set -euo pipefail
build=${1:?usage: dxf_bench.sh <build dir>}
driver=$(realpath "$build/bench/dxf_write_driver")
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d "${TMPDIR:-/tmp}/korvala_dxf_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Prints "elapsed_s cpu_s peak_kB" of one command (elapsed to the
# microsecond: GNU time's hundredths are too coarse beside a copy).
measure() {
    /usr/bin/python3 "$here/timed.py" "$work/time.txt" /dev/null "$@"
    cat "$work/time.txt"
}

ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.1f", a / b; else print "-" }'
}

printf '%-8s %-6s %8s | %8s %7s %8s | %8s %7s %8s | %6s\n' \
    points mode MB dxf_s dxf_cpu dxf_kB cp_s cp_cpu cp_kB ratio
for n in 100000 1000000; do
    "$driver" --points "$n" "$work/00.txt"
    for mode in cache disk; do
        sync
        if [[ $mode == cache ]]; then
            read -r dxf_s dxf_cpu dxf_kb < <(measure "$driver" "$work/00.txt" "$work/01.txt")
        else
            read -r dxf_s dxf_cpu dxf_kb < <(measure sh -c '"$0" "$1" "$2" && sync "$2"' \
                "$driver" "$work/00.txt" "$work/01.txt")
        fi
        lines=$(wc -l < "$work/01.txt")
        [[ $lines -eq $((154 + 46 * n)) ]] || { echo "wrong line count $lines" >&2; exit 1; }
        size=$(stat -c %s "$work/01.txt")
        # The drawing itself is the file of the same size to copy.
        mv "$work/01.txt" "$work/same_size.bin"
        sync
        if [[ $mode == cache ]]; then
            read -r cp_s cp_cpu cp_kb < <(measure cp "$work/same_size.bin" "$work/copy.bin")
        else
            read -r cp_s cp_cpu cp_kb < <(measure sh -c 'cp "$0" "$1" && sync "$1"' \
                "$work/same_size.bin" "$work/copy.bin")
        fi
        printf '%-8s %-6s %8.1f | %8s %7s %8s | %8s %7s %8s | %6s\n' "$n" "$mode" \
            "$(awk -v s="$size" 'BEGIN { print s / 1e6 }')" \
            "$dxf_s" "$dxf_cpu" "$dxf_kb" "$cp_s" "$cp_cpu" "$cp_kb" "$(ratio "$dxf_s" "$cp_s")"
        rm -f "$work/same_size.bin" "$work/copy.bin"
    done
    rm -f "$work/00.txt"
done
