#!/bin/sh
# Builds both programs as pages into build/site (preset web, built in
# build/web) and serves that folder alone on
# http://127.0.0.1:$PORT/ (8000 unless PORT says otherwise), printing the
# URLs; `scripts/web.sh build` builds without serving. Installs what it misses
# first (emscripten, binaryen, node). The data set packed with the pages is
# made by the native demo-assets into build/web-data.
#   scripts/web.sh [serve|build]
set -eu
cd "$(dirname "$0")/.."
mode=${1:-serve}
case "$mode" in
  serve|build) ;;
  *) echo "usage: scripts/web.sh [serve|build]" >&2; exit 2 ;;
esac
scripts/setup.sh web
. scripts/parallel.sh
# Debian's emcc runs node tools that live in Debian's module folder.
export NODE_PATH=/usr/share/nodejs
# Debian's python3 for emcc: another one first on PATH may lack what it needs.
[ -x /usr/bin/python3 ] && export EMSDK_PYTHON=/usr/bin/python3

# The native tool makes the default data set the pages carry.
cmake --preset run >/dev/null
cmake --build --preset run --target demo-assets
build/demo-assets make build/web-data >/dev/null

cmake --preset web >/dev/null
cmake --build --preset web

[ "$mode" = serve ] || exit 0
port=${PORT:-8000}
echo "http://127.0.0.1:$port/ (index)"
echo "http://127.0.0.1:$port/demo-gdi.html"
echo "http://127.0.0.1:$port/demo-ddraw.html"
exec node tests/web/serve.mjs build/site "$port"
