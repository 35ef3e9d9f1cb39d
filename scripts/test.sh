#!/bin/sh
# Installs what the tests need, builds them under AddressSanitizer and
# UndefinedBehaviorSanitizer into build/test, runs every test there, then
# builds the fuzz targets with clang into build/fuzz and runs their short smoke.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh test
jobs=$(nproc)
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DDEMO_TESTS=ON -DDEMO_SANITIZE=ON -DDEMO_BENCH=ON >/dev/null
cmake --build build/test -j"$jobs"
(cd build/test && ctest --output-on-failure -j"$jobs")
if [ -f fuzz/CMakeLists.txt ]; then
  cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEMO_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
  cmake --build build/fuzz -j"$jobs"
  (cd build/fuzz && ctest --output-on-failure -L fuzz)
fi
