#!/usr/bin/env bash
# The user's guide as one HTML file, its pictures inside, made anew with the
# program of BUILD (pictures by make-screenshots.sh, the page by pandoc).
#   docs/guide/render.sh BUILD OUT.html
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: render.sh BUILD OUT.html}
out=${2:?usage: render.sh BUILD OUT.html}
pictures=$(mktemp -d)
trap 'rm -rf "$pictures"' EXIT

"$here/make-screenshots.sh" "$build" "$pictures/images" >/dev/null
mkdir -p "$(dirname "$out")"
pandoc --from markdown --to html5 --standalone --self-contained \
    --metadata lang=ru --metadata pagetitle="Korvala — руководство пользователя" \
    --toc --toc-depth 2 --css "$here/guide.css" --resource-path "$pictures:$here" \
    --output "$out.part" "$here/Руководство.md"
# A picture left as a link would be missing beside a lone file.
if grep -q '<img src="images/' "$out.part"; then
    echo "render.sh: a picture was not taken into the page" >&2
    exit 1
fi
mv "$out.part" "$out"
