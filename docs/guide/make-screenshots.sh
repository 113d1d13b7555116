#!/usr/bin/env bash
# The pictures of the user's guide (Руководство.md), made by the program
# itself so they never go stale: every images/NAME.png the guide references.
#   docs/guide/make-screenshots.sh BUILD OUT
# Fails where a picture the guide references was not made.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:?usage: make-screenshots.sh BUILD OUT}" && pwd)
out=$(mkdir -p "${2:?usage: make-screenshots.sh BUILD OUT}" && cd "$2" && pwd)
guide=$here/Руководство.md
cli=$build/console/korvala-cli
shot=$build/app/korvala-screenshot
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
codes=$root/packaging/codes/topo-500.csv
rm -f "$out"/*.png

# The main window as it first shows.
"$shot" "$out/window.png"

# The sample drawing: the file "TEST" writes (commands/sample_file.h),
# through the console.
mkdir "$work/sample"
printf '%s\n' '4' \
    '    pp1111 116392.604   -3861.314 218.761' \
    '  vrt_1234 117656.262   -3933.068 217.119' \
    'ctpp_321 117954.046   -3081.364 217.107' \
    '     123 117374.396   -3271.661 217.114' >"$work/sample/TEST_Varlex.txt"
"$cli" "$work/sample/TEST_Varlex.txt" >/dev/null
"$shot" --preview "$work/sample/TEST_Varlex.txt.dxf" "$out/preview-sample.png"

# A coded plot drawn by the starter table at elevation.
mkdir "$work/codes"
cp "$root/docs/code-tables/plot.csv" "$work/codes/участок.csv"
"$cli" --3d --codes "$codes" "$work/codes/участок.csv" >/dev/null
"$shot" --preview "$work/codes/участок.csv.dxf" "$out/preview-codes.png"

# "Формат файла точек" for a semicolon table out of a spreadsheet.
mkdir "$work/Съёмка"
cp "$codes" "$work/Съёмка/topo-500.csv"
printf '%s\r\n' 'Имя;X;Y;Z;Код' \
    'П1;7012345,678;412345,120;123,456;ОП' \
    'П2;7012350,100;412350,000;123,500;ЗАБ1' \
    'П3;7012352,640;412361,250;123,610;ЗАБ1' \
    'П4;7012349,900;412372,830;123,580;ЗАБ1 К' \
    'П5;7012340,010;412368,400;123,390;ДЕР' >"$work/Съёмка/пункты.csv"
(cd "$work/Съёмка" && "$shot" --format-dialog "пункты.csv" topo-500.csv "$out/format-dialog.png" 2>/dev/null)

# The window after "Упорядочить" and "Сохранить в *.dxf" with a code table.
cp "$root/docs/code-tables/plot.csv" "$work/Съёмка/участок.csv"
(cd "$work/Съёмка" && "$shot" --window-read "участок.csv" topo-500.csv "$out/window-read.png" 2>/dev/null)

# Every picture the guide references is here.
missing=0
while read -r name; do
    if [[ ! -s $out/$name ]]; then
        echo "make-screenshots: $name is referenced by the guide but was not made" >&2
        missing=1
    fi
done < <(grep -o 'images/[^)[:space:]]*\.png' "$guide" | sed 's|^images/||' | sort -u)
exit "$missing"
