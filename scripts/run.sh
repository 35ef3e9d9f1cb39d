#!/bin/sh
# Builds the programs and the default data set into build/ (preset run), then
# runs the demo there: demo-gdi by default, demo-ddraw with "scripts/run.sh ddraw".
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh run
. scripts/parallel.sh
cmake --preset run >/dev/null
cmake --build --preset run
program=demo-gdi
[ "${1:-}" = ddraw ] && program=demo-ddraw
cd build/data
exec "../$program"
