#!/usr/bin/env bash
# korvala.exe and korvala-cli.exe for 64-bit Windows, each one file that needs
# no DLL beside it, packed with the README and the starter code table as
# build-windows/korvala-<version>-win64.zip with the user's guide
# (rendered by a build for this machine, build-guide), then checked under
# Wine.
#   windows/package.sh
# The static Qt they link is built once into ~/.cache/korvala (half an hour
# on two cores) and reused after.
set -euo pipefail
cd "$(dirname "$0")/.."
source windows/version.sh
qt=${KORVALA_CACHE:-$HOME/.cache/korvala}/qt-6.4.2-win64-static
build=build-windows
name=korvala-$korvala_version-win64

windows/build-qt.sh "$qt"

cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/windows/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DKORVALA_WINDOWS_QT="$qt" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DKORVALA_BUILD_TESTS=OFF -DKORVALA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target korvala korvala-cli

# The guide's pictures are taken by the program itself, so by a build that
# runs here.
cmake -S . -B build-guide -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVALA_BUILD_TESTS=OFF \
    -DKORVALA_BUILD_BENCH=OFF >/dev/null
cmake --build build-guide --parallel "$(nproc)" --target korvala_guide

stage=$build/$name
rm -rf "$stage" "$build/$name.zip"
mkdir -p "$stage"
x86_64-w64-mingw32-strip -o "$stage/korvala.exe" "$build/app/korvala.exe"
x86_64-w64-mingw32-strip -o "$stage/korvala-cli.exe" "$build/console/korvala-cli.exe"
cp README.md "$stage/README.md"
cp build-guide/guide/Руководство.html "$stage/Руководство.html"
mkdir -p "$stage/codes"
cp packaging/codes/topo-500.csv "$stage/codes/topo-500.csv"
(cd "$build" && zip -q -r -X "$name.zip" "$name")
ls -l "$stage"/*.exe "$build/$name.zip"

windows/check-package.sh "$build/$name.zip"
