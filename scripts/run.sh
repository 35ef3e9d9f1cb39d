#!/bin/sh
# Builds the programs and the default data set into build/, then runs the demo
# there: demo-gdi by default, demo-ddraw with "scripts/run.sh ddraw".
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh run
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"
program=demo-gdi
[ "${1:-}" = ddraw ] && program=demo-ddraw
if [ ! -x "build/$program" ]; then
  echo "built; the programs are not there yet"
  exit 0
fi
cd build/data
exec "../$program"
