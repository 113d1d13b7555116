#!/usr/bin/env bash
# The preview at 100,000 and 1,000,000 points: drawings made by korvala-cli
# from generated point files, then bench/preview_bench.cpp on each; each
# count also coded with a code table, its points laid out as surveyed and,
# the worst for the lines, anywhere.
#   bench/preview_bench.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?build dir}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for points in ${POINTS:-100000 1000000}; do
    /usr/bin/python3 "$here/make_points.py" "$work/p$points.txt" "$points"
    "$build/console/korvala-cli" "$work/p$points.txt" >/dev/null
    QT_QPA_PLATFORM=offscreen "$build/bench/preview_bench" "$work/p$points.txt.dxf" 2>/dev/null
    echo
    for layout in surveyed anywhere; do
        /usr/bin/python3 "$here/make_coded_points.py" "$work/c$points.csv" "$work/table.csv" "$points" "$layout"
        "$build/console/korvala-cli" --codes "$work/table.csv" "$work/c$points.csv" >/dev/null 2>&1
        echo "coded, $layout:"
        QT_QPA_PLATFORM=offscreen "$build/bench/preview_bench" "$work/c$points.csv.dxf" 2>/dev/null
        echo
        rm -f "$work/c$points.csv" "$work/c$points.csv.dxf"
    done
    rm -f "$work/p$points.txt" "$work/p$points.txt.dxf"
done
