#!/bin/sh
# Installs what the tests need, builds both pages into build/site (preset web,
# scripts/web.sh build) for the browser tests and runs the portable core's
# unit tests there under node (wasm, 32-bit), builds the tests under
# AddressSanitizer and UndefinedBehaviorSanitizer into build/test (preset
# test), runs every test there, then builds the fuzz targets with clang into build/fuzz (preset fuzz)
# and runs their short smoke.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh test
. scripts/parallel.sh
scripts/web.sh build
ctest --preset web
cmake --preset test >/dev/null
cmake --build --preset test
ctest --preset test
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
ctest --preset fuzz
