#!/bin/sh
# Makes docs/own-scene.png: the default scene exported, changed as a user
# would change it in Tiled and an image editor, imported and rendered.
#   docs/own-scene.sh [BUILD_DIR]      (default: build)
# The edits, done here by script so that the picture can be made again:
# - in Tiled: a stretch of the coast and the sea copied over the fields in the
#   middle of the map (where the view starts),
#   mirrored with Tiled's horizontal flip (X), so the import bakes the
#   mirrored tiles into the tile set;
# - in an image editor: korea.png, the corner emblem, mirrored.
set -eu
# BUILD_DIR and docs/ are the project's, wherever this is called from.
cd "$(dirname "$0")/.."
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/demo-assets" export "$build/data" "$work/scene"
/usr/bin/python3 - "$work/scene/scene.tmx" <<'PY'
import re, sys
path = sys.argv[1]
text = open(path).read()
layer = re.search(r'(<data encoding="csv">\n)(.*?)(</data>)', text, re.S)
rows = [row.rstrip(',').split(',') for row in layer.group(2).strip().split('\n')]
flip_x = 0x80000000
for r in range(18):
    for c in range(20):
        rows[67 + r][95 + c] = str(int(rows[14 + r][33 - c]) | flip_x)
csv = ',\n'.join(','.join(row) for row in rows) + '\n'
open(path, 'w').write(text[:layer.start(2)] + csv + text[layer.end(2):])
PY
convert "$work/scene/korea.png" -flop "PNG8:$work/scene/korea.png"
"$build/demo-assets" import "$work/scene/scene.tmx" "$work/own"
"$build/demo-assets" render "$work/own" docs/own-scene.png --frames 1
