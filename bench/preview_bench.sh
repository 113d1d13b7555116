#!/usr/bin/env bash
# The preview at 100,000 and 1,000,000 points: drawings made by korvala-cli
# from generated point files, then bench/preview_bench.cpp on each.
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
done
