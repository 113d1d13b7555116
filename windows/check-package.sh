#!/usr/bin/env bash
# Checks the Windows package under Wine and a virtual X display: the window
# comes up with its caption, "TEST" writes the sample, the sample's chain
# through the window gives the very drawing the Linux build gives, and
# korvala-cli.exe converts a point file in a folder with a Cyrillic name.
#   windows/check-package.sh build-windows/korvala-<version>-win64.zip
set -euo pipefail
cd "$(dirname "$0")/.."
source windows/version.sh
zip=$(realpath "$1")
root=$PWD
expected=$root/tests/dxf/data/sample_drawing.dxf
wine_run=$root/windows/wine-user
# A Wine of its own, apart from the test run's.
export KORVALA_WINE_HOME=/var/tmp/korvala-wine-check
work=$(mktemp -d /tmp/korvala-windows-check.XXXXXX)
chmod 777 "$work"
display=:$((90 + RANDOM % 100))
xvfb=
cleanup() {
    [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
    "$wine_run" wineserver --kill >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "windows check: $*" >&2; exit 1; }

unzip -q "$zip" -d "$work"
program=$(ls -d "$work"/korvala-*/)
chmod -R a+rX "$work"
[[ -s ${program}codes/topo-500.csv ]] || fail "no starter code table"
grep -q 'src="data:image/png' "${program}Руководство.html" 2>/dev/null || fail "no user's guide with its pictures"

# The window carries the icon group and the manifest, and no version
# information; both programs import nothing but Windows' own DLLs.
x86_64-w64-mingw32-windres -J coff -i "${program}korvala.exe" -O rc -o "$work/resources.rc"
grep -q '^"MAINICON" 14 /\* RT_GROUP_ICON \*/' "$work/resources.rc" || fail "no MAINICON icon group"
grep -q '^1 24 /\* RT_MANIFEST \*/' "$work/resources.rc" || fail "no manifest"
! grep -q 'RT_VERSION' "$work/resources.rc" || fail "version information linked in"
for exe in korvala.exe korvala-cli.exe; do
    x86_64-w64-mingw32-objdump -p "$program$exe" | sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z' |
        grep -v -x -E '(advapi32|authz|comdlg32|d3d11|d3d9|dwmapi|dxgi|gdi32|imm32|kernel32|msvcrt|netapi32|ole32|oleaut32|shcore|shell32|shlwapi|user32|userenv|uxtheme|version|winmm|ws2_32|wtsapi32|api-ms-win-[a-z0-9-]*)\.dll' &&
        fail "$exe imports a DLL that Windows does not bring"
done
echo "resources and imports as they should be"

# Fonts for the prefix: Wine's own (Tahoma, with Cyrillic) and a fixed one
# standing in for the log's Lucida Console.
"$wine_run" wineboot --init >/dev/null 2>&1
fonts=$("$wine_run" --prefix)/drive_c/windows/Fonts
if [[ -d $fonts ]]; then
    cp -n /usr/share/wine/fonts/*.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf "$fonts"/ 2>/dev/null || true
    "$wine_run" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Lucida Console' /d 'DejaVu Sans Mono' /f >/dev/null 2>&1
fi

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
sleep 2

session=$work/Рабочая
mkdir -p "$session/Съёмка" && chmod -R 777 "$session"
window=
border=0
caption=0
# The id of the window whose title matches `pattern`, waited for; fails with
# `title` when none comes.
findWindow() {
    local pattern=$1 title=$2 found=
    for _ in $(seq 60); do
        found=$(xdotool search --name "$pattern" 2>/dev/null | head -1 || true)
        [[ -n $found ]] && break
        sleep 1
    done
    [[ -n $found ]] || fail "no window titled \"$title\""
    echo "$found"
}
# Starts korvala.exe in the session folder with the arguments given and finds
# its window; controls are then found by their place in the client area
# (425 x 741): Wine draws the frame itself, so the client lies a border in
# and a caption down.
startWindow() {
    (cd "$session" && "$wine_run" "${program}korvala.exe" "$@" >/dev/null 2>&1 &)
    window=$(findWindow "^${korvala_caption//./\\.}\$" "$korvala_caption")
    sleep 2
    local width height
    read -r width height < <(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\)/\1 \2/p')
    border=$(((width - 425) / 2))
    caption=$((height - 741 - border))
}
click() {
    xdotool mousemove --window "$window" $((border + $1)) $((caption + $2)) click 1
    sleep 2
}
waitFor() {
    for _ in $(seq 30); do
        [[ -e $1 ]] && return 0
        sleep 1
    done
    fail "$1 did not appear"
}
exitWindow() {
    click 396 12                              # ВЫХОД
    for _ in $(seq 15); do
        xdotool search --name '^Korvala v 1\.1$' >/dev/null 2>&1 || break
        sleep 1
    done
    ! xdotool search --name "^${korvala_caption//./\\.}\$" >/dev/null 2>&1 || fail "ВЫХОД left the window open"
    [[ ! -e $session/Plinta_vsp_In.txt ]] || fail "working file left behind"
}

startWindow
echo "window \"$korvala_caption\" is up"
click 25 12                                   # TEST
waitFor "$session/TEST_Varlex.txt"
xdotool key Return && sleep 1                 # its message
echo "TEST wrote TEST_Varlex.txt"
cp "$session/TEST_Varlex.txt" "$work/sample.txt"
click 200 43                                  # the file field
xdotool type --delay 20 "TEST_Varlex.txt" && sleep 1
click 304 65                                  # Упорядочить
click 192 629                                 # Сохранить в *.dxf
waitFor "$session/TEST_Varlex.txt.dxf"
sleep 1
import -window root "$root/build-windows/korvala-wine.png" 2>/dev/null || true
xdotool key Return && sleep 1                 # "См. в файле ..."
cmp "$session/TEST_Varlex.txt.dxf" "$expected" || fail "the window's drawing differs from Linux's"
echo "the window's chain gives the Linux drawing byte for byte"
click 336 629                                 # Просмотр
preview=$(findWindow '^Просмотр — TEST_Varlex\.txt\.dxf$' "Просмотр — TEST_Varlex.txt.dxf")
sleep 2
import -window root "$root/build-windows/korvala-wine-preview.png" 2>/dev/null || true
echo "Просмотр opens \"Просмотр — TEST_Varlex.txt.dxf\""
# Out of the way of the main window's buttons, closed or not.
xdotool key --window "$preview" alt+F4 2>/dev/null || true
sleep 1
xdotool windowmove "$preview" 3000 3000 2>/dev/null || true
exitWindow

# A file handed over on the command line ("Open with"), in a Cyrillic folder.
cp "$work/sample.txt" "$session/Съёмка/Окно.txt" && chmod 666 "$session/Съёмка/Окно.txt"
startWindow 'Съёмка\Окно.txt'
click 304 65                                  # Упорядочить
click 192 629                                 # Сохранить в *.dxf
waitFor "$session/Съёмка/Окно.txt.dxf"
sleep 1
xdotool key Return && sleep 1
cmp "$session/Съёмка/Окно.txt.dxf" "$expected" || fail "the drawing of Съёмка\\Окно.txt differs from Linux's"
echo "the window opened with Съёмка\\Окно.txt gives the Linux drawing"
exitWindow

folder=$work/Съёмка
mkdir -p "$folder" && chmod 777 "$folder"
cp "$work/sample.txt" "$folder/Пункты.txt" && chmod 666 "$folder/Пункты.txt"
windows_name='Z:'$(echo "$folder/Пункты.txt" | tr / '\\')
out=$("$wine_run" "${program}korvala-cli.exe" "$windows_name" 2>&1) || fail "korvala-cli.exe failed: $out"
[[ $out == "$windows_name: 4 points -> $windows_name.dxf"* ]] || fail "korvala-cli.exe said: $out"
cmp "$folder/Пункты.txt.dxf" "$expected" || fail "korvala-cli.exe's drawing differs from Linux's"
echo "korvala-cli.exe converts $windows_name to the Linux drawing"
echo "windows package checked: $zip"
