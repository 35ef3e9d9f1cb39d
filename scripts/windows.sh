#!/bin/sh
# Builds demo-gdi.exe and demo-ddraw.exe for 64-bit Windows with mingw-w64
# into build/windows (preset windows), statically linked so that they need no
# DLL beyond the system's own, and makes the default data set beside them in
# build/windows/data with the tool built for this machine (preset run).
#   scripts/windows.sh [i686]    32-bit Windows instead, into build/windows-i686
# Copy the folder to a Windows machine and start a program in data/, or run
# it here under Wine: cd build/windows/data && wine ../demo-gdi.exe
set -eu
cd "$(dirname "$0")/.."
case "${1:-x86_64}" in
  x86_64) preset=windows ;;
  i686) preset=windows-i686 ;;
  *) echo "usage: scripts/windows.sh [i686]" >&2; exit 2 ;;
esac
scripts/setup.sh windows
. scripts/parallel.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
# The data files' layout is the same on every system.
cmake --preset run >/dev/null
cmake --build --preset run --target demo-assets
build/demo-assets make "build/$preset/data"
echo "built: build/$preset/demo-gdi.exe build/$preset/demo-ddraw.exe, data in build/$preset/data"
