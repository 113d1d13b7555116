#!/usr/bin/env bash
# The pictures of a coded plan: plot.csv drawn by the starter table, its
# preview (preview-codes.png) and what GDAL reads of its lines
# (gdal-lines.txt), made by the program itself so they never go stale.
#   docs/code-tables/make-pictures.sh BUILD [OUT]   (OUT: docs/code-tables)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:?usage: make-pictures.sh BUILD [OUT]}" && pwd)
out=$(mkdir -p "${2:-$here}" && cd "${2:-$here}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cp "$here/plot.csv" "$work/plot.csv"
"$build/console/korvala-cli" --3d --codes "$root/packaging/codes/topo-500.csv" "$work/plot.csv" >/dev/null
QT_QPA_PLATFORM=offscreen "$build/app/korvala-screenshot" --preview "$work/plot.csv.dxf" "$out/preview-codes.png"
# Every polyline: its layer, its colour as GDAL styles it, its vertices.
# References stay points (no blocks inlined), so each line is a polyline.
ogrinfo --config DXF_INLINE_BLOCKS FALSE -ro -q "$work/plot.csv.dxf" entities | awk '
    /^  Layer \(String\)/ { layer = $0 }
    /^  Style = / { style = $0 }
    /^  LINESTRING/ { print layer; print style; print $0; print "" }' >"$out/gdal-lines.txt"
[[ -s $out/gdal-lines.txt ]] || { echo "make-pictures: GDAL found no lines" >&2; exit 1; }
echo "$out/preview-codes.png $out/gdal-lines.txt"
