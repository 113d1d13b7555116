#!/usr/bin/env bash
# Runs every libFuzzer target for a while.
#   bench/fuzz.sh [seconds per target] [build dir]
# Without a build dir, builds build-fuzz with clang first. Each target starts
# from its seeds in fuzz/corpus/<target> and grows a corpus of its own in
# <build dir>/fuzz-corpus; inputs that break a property land in
# <build dir>/fuzz-artifacts. FUZZ_JOBS targets run at a time (default 1),
# at nice 19. Exits non-zero when a target found something.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${2:-}
if [[ -z $build ]]; then
    build=build-fuzz
    CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKORVALA_FUZZ=ON -DKORVALA_BUILD_APP=OFF -DKORVALA_BUILD_TESTS=OFF \
        -DKORVALA_BUILD_BENCH=OFF >/dev/null
    cmake --build "$build" --parallel "$(nproc)"
fi
build=$(cd "$build" && pwd)
root=$(pwd)
targets=(number_text reverse_words line_list dxf_document normalisation drawing_reader point_format code_table)
mkdir -p "$build/fuzz-artifacts" "$build/fuzz-logs"

run_one() {
    local t=$1 corpus=$build/fuzz-corpus/$1
    mkdir -p "$corpus"
    # The targets change into a folder of their own: every path is absolute.
    nice -n 19 "$build/fuzz/${t}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$build/fuzz-artifacts/$t-" -close_fd_mask=1 \
        "$corpus" "$root/fuzz/corpus/$t" >"$build/fuzz-logs/$t.log" 2>&1
}

failed=()
running=0
for t in "${targets[@]}"; do
    run_one "$t" &
    running=$((running + 1))
    if ((running >= ${FUZZ_JOBS:-1})); then
        wait -n || true
        running=$((running - 1))
    fi
done
wait || true

for t in "${targets[@]}"; do
    log=$build/fuzz-logs/$t.log
    # A target that fails on its seeds prints no coverage: still a summary.
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1 || true)
    if grep -q 'ERROR: libFuzzer\|ERROR: AddressSanitizer\|runtime error\|property failed' "$log"; then
        failed+=("$t")
        echo "$t: FOUND A FAULT after ${runs:-?} runs (see $log)"
    else
        echo "$t: ${runs:-?} runs, $cov, corpus $(ls "$build/fuzz-corpus/$t" | wc -l) inputs"
    fi
done
((${#failed[@]} == 0))
