#!/bin/sh
# Builds the programs and the default data set into build/ (preset run), then
# runs the demo on that data set from the directory it was called in (where F12
# saves): demo-gdi by default, demo-ddraw with "scripts/run.sh ddraw". The
# words after the program's name are its options:
#   scripts/run.sh [gdi|ddraw] [options...]     e.g. scripts/run.sh gdi --scale 2
set -eu
usage() {
    echo "usage: scripts/run.sh [gdi|ddraw] [options...] (the options: scripts/run.sh gdi --help)" >&2
}
program=demo-gdi
case "${1:-}" in
  gdi) shift ;;
  ddraw) program=demo-ddraw; shift ;;
  ''|-*) ;;  # options of demo-gdi, or none
  *) echo "scripts/run.sh: unknown program \"$1\"" >&2; usage; exit 2 ;;
esac
start=$(pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh run
. scripts/parallel.sh
cmake --preset run >/dev/null
cmake --build --preset run
echo "$program: arrow keys scroll, the mouse moves the block, P pauses, F12 saves the frame; ESC or closing the window quits"
cd "$start"
exec "$root/build/$program" --data "$root/build/data" "$@"
