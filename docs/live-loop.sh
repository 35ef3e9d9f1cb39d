#!/bin/sh
# Makes docs/live-loop.gif: demo-gdi running on a folder that
# `demo-assets import --watch` keeps in step with a Tiled scene, while the
# scene's map is edited and saved six times, as Tiled saves (written beside
# the map, renamed over it). Each edit paints a 3 x 3 patch of sea a little
# further to the right, where the view starts. The window is screenshotted
# with xwd on a virtual X server (Xvfb) every tenth of a second and the
# shots are put together with ImageMagick.
#   docs/live-loop.sh [BUILD_DIR]      (default: build; scripts/run.sh builds it)
set -eu
# BUILD_DIR and docs/ are the project's, wherever this is called from.
cd "$(dirname "$0")/.."
build=${1:-build}
work=$(mktemp -d)
watch_pid=
demo_pid=
xvfb_pid=
finish() {
  [ -n "$demo_pid" ] && kill "$demo_pid" 2>/dev/null
  [ -n "$watch_pid" ] && kill -INT "$watch_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT

"$build/demo-assets" export "$build/data" "$work/scene" >/dev/null
"$build/demo-assets" import "$work/scene/scene.tmx" "$work/out" --watch >"$work/watch.log" 2>&1 &
watch_pid=$!
while ! grep -q watching "$work/watch.log" 2>/dev/null; do sleep 0.1; done

display=:$((100 + $$ % 800))
Xvfb "$display" -screen 0 640x400x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY="$display"
while ! xdpyinfo >/dev/null 2>&1; do sleep 0.1; done
"$build/demo-gdi" --data "$work/out" >/dev/null &
demo_pid=$!
window=
while [ -z "$window" ]; do sleep 0.2; window=$(xdotool search --name pALISTO 2>/dev/null | head -n1 || true); done
# The pointer, and the block of animations with it, at the bottom-right corner.
xdotool mousemove --window "$window" 470 265
sleep 1

mkdir "$work/shots"
shot=0
shoot() {  # $1 shots, a tenth of a second apart
  i=0
  while [ "$i" -lt "$1" ]; do
    shot=$((shot + 1))
    xwd -silent -id "$window" >"$work/shots/$(printf %03d $shot).xwd"
    sleep 0.1
    i=$((i + 1))
  done
}

shoot 10
for step in 0 1 2 3 4 5; do
  /usr/bin/python3 - "$work/scene/scene.tmx" "$step" <<'PY'
import re, os, sys
path, step = sys.argv[1], int(sys.argv[2])
text = open(path).read()
width = int(re.search(r'<map [^>]*?\swidth="(\d+)"', text).group(1))
height = int(re.search(r'<map [^>]*?\sheight="(\d+)"', text).group(1))
layer = re.search(r'(<data encoding="csv">\n)(.*?)(</data>)', text, re.S)
rows = [row.rstrip(',').split(',') for row in layer.group(2).strip().split('\n')]
# The view starts centred: 480 x 272 pixels of 16-pixel tiles.
left, top = (width * 16 - 480) // 32, (height * 16 - 272) // 32
sea = '1'  # the tile set's first tile: open sea
for r in range(3):
    for c in range(3):
        rows[top + 7 + r][left + 3 + 4 * step + c] = sea
csv = ',\n'.join(','.join(row) for row in rows) + '\n'
open(path + '.saving', 'w').write(text[:layer.start(2)] + csv + text[layer.end(2):])
os.rename(path + '.saving', path)
PY
  shoot 8
done
shoot 6
# ESC ends demo-gdi before its display goes.
xdotool key --window "$window" Escape
wait "$demo_pid" || true
demo_pid=

for file in "$work"/shots/*.xwd; do convert "xwd:$file" "${file%.xwd}.png"; done
convert -delay 10 -loop 0 "$work"/shots/*.png -layers Optimize docs/live-loop.gif
echo "docs/live-loop.gif: $shot frames; the watch said:"
cat "$work/watch.log"
