#!/usr/bin/env bash
# Cross-builds the core, the commands, korvala-cli and their tests for 64-bit
# Windows and runs the tests under Wine. No Qt needed.
#   windows/test.sh [build dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-windows-tests}
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/windows/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DKORVALA_BUILD_APP=OFF -DKORVALA_BUILD_BENCH=OFF \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$PWD/windows/wine-user" >/dev/null
cmake --build "$build" --parallel "$(nproc)"

# A Wine prefix is made once; one Wine server serves every test, since each
# start of one costs seconds.
windows/wine-user wineboot --init >/dev/null 2>&1
windows/wine-user wineserver --persistent >/dev/null 2>&1 &
trap 'windows/wine-user wineserver --kill >/dev/null 2>&1 || true' EXIT
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"
