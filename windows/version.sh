# Sourced by the Windows scripts: the project's version, as CMakeLists.txt
# declares it.
korvala_version=$(sed -n 's/^project(Korvala VERSION \([0-9.]*\).*/\1/p' "$(dirname "${BASH_SOURCE[0]}")/../CMakeLists.txt")
korvala_caption="Korvala v $korvala_version"
