#!/usr/bin/env bash
# Peer for bench/chain_bench.sh: GDAL's ogr2ogr (Debian's gdal-bin) from a CSV
# of the points to DXF.
#   bench/peer_ogr2ogr.sh csv <source points> <points.csv>   (untimed step)
#   bench/peer_ogr2ogr.sh dxf <points.csv> <drawing.dxf>
# The CSV has the columns X,Y,Z,name. The drawing gets, as close as GDAL's
# DXF writer comes: a POINT on layer "Points" at (Y, X) for the block
# reference, and two labels (written as MTEXT, height 0.98) on "PointsName"
# at (Y, X + 0.8) and "PointsHeight" at (Y, X - 0.3) with Z to two decimals.
set -euo pipefail
mode=${1:?usage: peer_ogr2ogr.sh csv|dxf <in> <out>}
in=${2:?}
out=${3:?}
case $mode in
csv)
    { echo 'X,Y,Z,name'
      awk 'NR > 1 && NF >= 4 { printf "%s,%s,%s,\"%s\"\n", $(NF-2), $(NF-1), $NF, $1 }' "$in"
    } > "$out"
    ;;
dxf)
    layer=$(basename "$in" .csv)
    x="CAST(X AS REAL)"
    y="CAST(Y AS REAL)"
    label="'LABEL(f:\"Standard\",s:0.98g,t:\"'"
    rm -f "$out"
    ogr2ogr -f DXF "$out" "$in" -dialect SQLite -sql "
        SELECT MakePoint($y, $x) AS geom, 'Points' AS Layer, NULL AS OGR_STYLE FROM \"$layer\"
        UNION ALL
        SELECT MakePoint($y, $x + 0.8), 'PointsName', $label || name || '\")' FROM \"$layer\"
        UNION ALL
        SELECT MakePoint($y, $x - 0.3), 'PointsHeight',
               $label || printf('%.2f', CAST(Z AS REAL)) || '\")' FROM \"$layer\""
    ;;
*)
    echo "usage: peer_ogr2ogr.sh csv|dxf <in> <out>" >&2
    exit 2
    ;;
esac
