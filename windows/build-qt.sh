#!/usr/bin/env bash
# Builds a static Qt 6 (Core, Gui, Widgets) for 64-bit Windows with MinGW-w64
# from Debian's own qt6-base source, once: a prefix that holds a finished
# build is reused.
#   windows/build-qt.sh PREFIX
# The source and build trees stay beside PREFIX (same parent folder).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
prefix=$1
[[ -f $prefix/.complete ]] && exit 0
cache=$(dirname "$prefix")
mkdir -p "$cache"

# Debian's source package of the very Qt the Linux build uses.
if ! ls "$cache"/src/qt6-base-*/CMakeLists.txt >/dev/null 2>&1; then
    if ! apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -q '^Sources$'; then
        cat >/etc/apt/sources.list.d/korvala-deb-src.sources <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
        apt-get update -qq
    fi
    rm -rf "$cache/src" && mkdir -p "$cache/src"
    (cd "$cache/src" && apt-get source -qq qt6-base >/dev/null)
fi
source_dir=$(ls -d "$cache"/src/qt6-base-*/ | head -1)

build_dir=$cache/qt-build
features_off=(sql network dbus opengl vulkan printsupport concurrent xml testlib
              zstd icu glib pkg_config
              system_zlib system_png system_jpeg system_freetype system_harfbuzz
              system_pcre2 system_doubleconversion
              # Debian's patches turn it on when cross-compiling.
              androiddeployqt
              # The Debian source lacks the wintab headers.
              tabletevent direct2d
              # Otherwise programs fail to link QWindowsDirectWriteFontDatabase.
              directwrite3)
args=()
for f in "${features_off[@]}"; do args+=("-DFEATURE_$f=OFF"); done

cmake -S "$source_dir" -B "$build_dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DQT_QMAKE_TARGET_MKSPEC=win32-g++ \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DINPUT_opengl=no \
    -DFEATURE_png=ON -DFEATURE_jpeg=ON -DFEATURE_freetype=ON -DFEATURE_harfbuzz=ON \
    "${args[@]}" >"$cache/qt-configure.log"
cmake --build "$build_dir" --parallel "$(nproc)"
cmake --install "$build_dir" >/dev/null
touch "$prefix/.complete"
