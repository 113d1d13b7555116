#!/usr/bin/env bash
# The whole chain of korvala-cli (backup, normalisation, export, every
# intermediate file) on 100,000 and 1,000,000 generated points, beside the
# peers a user would otherwise reach for, writing the same entities from the
# same points: ezdxf's streaming R12 writer and GDAL's ogr2ogr (drawing only),
# and the floor, cp of a file of the drawing's size.
#   bench/chain_bench.sh <build dir> [runs]      (target korvala-cli built)
#   POINTS="10000 50000" bench/chain_bench.sh ...  other sizes
#   PEERS="" bench/chain_bench.sh ...               korvala-cli and cp only
# Prints a markdown table: median elapsed time of `runs` runs (default 3),
# its ratio to korvala-cli, the largest peak RSS, and the output size.
# Targets: korvala-cli >= 8x faster than ezdxf, within 15x of cp, peak RSS
# <= 1.5x the drawing, time linear in the points.
set -euo pipefail
build=${1:?usage: chain_bench.sh <build dir> [runs]}
runs=${2:-3}
here=$(dirname "$(realpath "$0")")
cli=$(realpath "$build/console/korvala-cli")
python=/usr/bin/python3
work=$(mktemp -d "${TMPDIR:-/tmp}/korvala_chain_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Runs a command `runs` times (after `prepare`, untimed, before each) and
# prints "median_s max_peak_kB".
measure() {
    local prepare=$1
    shift
    local times=() peak=0
    for ((r = 0; r < runs; r++)); do
        eval "$prepare"
        sync
        /usr/bin/python3 "$here/timed.py" "$work/time.txt" /dev/null "$@"
        read -r t _ kb < "$work/time.txt"
        times+=("$t")
        if ((kb > peak)); then peak=$kb; fi
    done
    printf '%s\n' "${times[@]}" | sort -g | awk -v p="$peak" '
        { t[NR] = $1 } END { printf "%s %d\n", t[int((NR + 1) / 2)], p }'
}

mb() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1e6 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "korvala-cli: $cli; $runs runs each; $(nproc) cores"
echo
echo "| points | tool | median s | time / korvala-cli | peak RSS MB | peak / drawing | output MB |"
echo "|---:|---|---:|---:|---:|---:|---:|"
for n in ${POINTS:-100000 1000000}; do
    cd "$work"
    "$python" "$here/make_points.py" src.txt "$n"
    "$here/peer_ogr2ogr.sh" csv src.txt points.csv

    read -r k_s k_kb < <(measure 'rm -f pts.txt*; cp src.txt pts.txt' "$cli" pts.txt)
    drawing=$(stat -c %s pts.txt.dxf)
    row() {  # tool seconds peak_kB output_bytes
        printf '| %s | %s | %.3f | %s | %.0f | %s | %s |\n' "$n" "$1" "$2" "$(ratio "$2" "$k_s")" \
            "$(awk -v k="$3" 'BEGIN { print k / 1024 }')" \
            "$(ratio "$(($3 * 1024))" "$drawing")" "$(mb "$4")"
    }
    row korvala-cli "$k_s" "$k_kb" "$drawing"

    mv pts.txt.dxf same_size.bin
    rm -f pts.txt*
    read -r c_s c_kb < <(measure 'rm -f copy.bin' cp same_size.bin copy.bin)
    row "cp (drawing's bytes)" "$c_s" "$c_kb" "$drawing"
    rm -f same_size.bin copy.bin

    if [[ " ${PEERS-ezdxf ogr2ogr} " == *" ezdxf "* ]]; then
        read -r e_s e_kb < <(measure 'rm -f ezdxf.dxf' "$python" "$here/peer_ezdxf_r12.py" src.txt ezdxf.dxf)
        row "ezdxf r12writer" "$e_s" "$e_kb" "$(stat -c %s ezdxf.dxf)"
        rm -f ezdxf.dxf
    fi

    if [[ " ${PEERS-ezdxf ogr2ogr} " != *" ogr2ogr "* ]]; then
        :
    elif command -v ogr2ogr >/dev/null; then
        read -r o_s o_kb < <(measure 'rm -f ogr.dxf' "$here/peer_ogr2ogr.sh" dxf points.csv ogr.dxf)
        row "ogr2ogr CSV to DXF" "$o_s" "$o_kb" "$(stat -c %s ogr.dxf)"
    else
        echo "| $n | ogr2ogr CSV to DXF | (gdal-bin not installed) | | | | |"
    fi
    rm -f ogr.dxf src.txt points.csv
done
