#!/usr/bin/env bash
# The line list with a drawing of 1,000,000 points (46 million lines, about
# 322 MB): load, fetch of the last line, save, and the peak memory of it all,
# beside cp of the same file (in-kernel copy_file_range) and dd bs=1M (read
# and write through user space).
#   bench/line_list_bench.sh <build dir> [points] [runs]
#   (target line_list_bench must be built; runs default to 5, then a median
#   row: on a virtual machine a run now and then pays for memory the host
#   hands out afresh, cp as much as we)
# Targets: peak memory under 1.5x the file size; load + save within 3x of cp.
set -euo pipefail
build=${1:?usage: line_list_bench.sh <build dir> [points]}
points=${2:-1000000}
runs=${3:-5}
tool=$(realpath "$build/bench/line_list_bench")
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d "${TMPDIR:-/tmp}/korvala_line_list_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Prints "elapsed_s cpu_s peak_kB" of one command (elapsed to the
# microsecond: GNU time's hundredths are too coarse beside a copy).
measure() {
    /usr/bin/python3 "$here/timed.py" "$work/time.txt" "$work/out.txt" "$@"
    cat "$work/time.txt"
}

"$tool" generate "$work/drawing.txt" "$points"
size=$(stat -c %s "$work/drawing.txt")
lines=$(wc -l < "$work/drawing.txt")
printf 'file: %d points, %d lines, %.1f MB\n' "$points" "$lines" "$(awk -v s="$size" 'BEGIN { print s / 1e6 }')"
cat "$work/drawing.txt" > /dev/null

printf '%-3s | %6s %6s | %6s %6s %6s %6s %6s %7s | %7s %9s | %5s %5s\n' \
    run cp_s dd_s load_s save_s sum_s over_s cpu_s last_us peak_MB peak/file x_cp x_dd
for ((run = 1; run <= runs; run++)); do
    sync
    read -r cp_s _ _ < <(measure cp "$work/drawing.txt" "$work/copy.txt")
    rm -f "$work/copy.txt"
    sync
    read -r dd_s _ _ < <(measure dd if="$work/drawing.txt" of="$work/copy.txt" bs=1M status=none)
    rm -f "$work/copy.txt"
    sync
    read -r _ cpu_s peak_kb < <(measure "$tool" run "$work/drawing.txt" "$work/saved.txt")
    # "load 0.30 s, last line 11.2 us, 4 screens 88.6 us, save 0.26 s, load + save 0.51 s,
    #  save over it 0.30 s"
    read -r load_s last_us save_s over_s < <(awk '/^load/ { gsub(",", ""); print $2, $6, $13, $23 }' "$work/out.txt")
    # A drawing has CR LF line ends throughout: it comes back byte for byte.
    cmp -s "$work/drawing.txt" "$work/saved.txt" || { echo "saved file differs" >&2; exit 1; }
    rm -f "$work/saved.txt"
    awk -v run="$run" -v cp="$cp_s" -v dd="$dd_s" -v loadS="$load_s" -v saveS="$save_s" -v over="$over_s" -v cpu="$cpu_s" \
        -v last="$last_us" -v peak="$peak_kb" -v size="$size" 'BEGIN {
        sum = loadS + saveS
        printf "%-3s | %6.3f %6.3f | %6.3f %6.3f %6.3f %6.3f %6.2f %7.0f | %7.1f %9.2f | %5.1f %5.1f\n",
            run, cp, dd, loadS, saveS, sum, over, cpu, last, peak * 1024 / 1e6, peak * 1024 / size,
            (cp > 0 ? sum / cp : 0), (dd > 0 ? sum / dd : 0) }' | tee -a "$work/rows.txt"
done
# Median of each column over the runs (plain awk and sort: no gawk needed).
median() {
    awk -v c="$1" '{ print $c }' "$work/rows.txt" | sort -g |
        awk '{ v[NR] = $1 } END { printf "%.3f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
row="med"
for column in $(seq 3 "$(awk '{ print NF; exit }' "$work/rows.txt")"); do
    if [[ $(awk -v c="$column" '{ print $c; exit }' "$work/rows.txt") == "|" ]]; then
        row+=" |"
    else
        row+=" $(median "$column")"
    fi
done
echo "$row"
