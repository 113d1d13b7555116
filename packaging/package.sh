#!/usr/bin/env bash
# The Debian package: build-package/korvala_<version>-1_amd64.deb, built with
# Debian's hardening flags, its dependencies computed from the binaries;
# lintian must find no error in it. Also renders the window for the
# metainfo's screenshot (build-package/screenshots/window.png).
#   packaging/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-package
export CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
export LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DKORVALA_BUILD_TESTS=OFF -DKORVALA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)"
rm -f "$build"/korvala_*.deb
(cd "$build" && cpack >/dev/null)
deb=$(ls "$build"/korvala_*.deb)
mkdir -p "$build/screenshots"
QT_QPA_PLATFORM=offscreen "$build/app/korvala-screenshot" "$build/screenshots/window.png"
dpkg-deb --info "$deb" | sed -n 's/^ \(Package\|Version\|Depends\|Installed-Size\):/\1:/p'
contents=$(dpkg-deb --contents "$deb")
for shipped in usr/share/korvala/codes/topo-500.csv usr/share/doc/korvala/Руководство.html; do
    grep -q " \./$shipped\$" <<<"$contents" || {
        echo "package: no $shipped" >&2
        exit 1
    }
done
# Errors fail the build; warnings and notes are shown.
lintian --fail-on error --info "$deb"
echo "$deb"
