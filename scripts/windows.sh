#!/bin/sh
# Builds the Windows release with mingw-w64: demo-gdi.exe, demo-ddraw.exe and
# demo-assets.exe for 64-bit Windows in build/windows (preset windows),
# statically linked so that they need no DLL beyond the system's own, each
# with the manifest and the icon, and the zip of the release:
#   build/windows/pALISTO-VERSION-windows.zip
#     pALISTO-VERSION-windows\  the three .exe files, stripped; data\ (the
#                               default data set); README.txt (how to start)
#   scripts/windows.sh [i686]    32-bit Windows instead, into build/windows-i686
#                                (pALISTO-VERSION-windows-i686.zip)
# The data set and the icon are made with this machine's own builds (preset
# run): the data files are the same on every system. Here, under Wine:
#   cd build/windows/data && wine ../demo-gdi.exe
set -eu
cd "$(dirname "$0")/.."
case "${1:-x86_64}" in
  x86_64) preset=windows triple=x86_64-w64-mingw32 suffix= ;;
  i686) preset=windows-i686 triple=i686-w64-mingw32 suffix=-i686 ;;
  *) echo "usage: scripts/windows.sh [i686]" >&2; exit 2 ;;
esac
scripts/setup.sh windows
. scripts/parallel.sh
tree="build/$preset"

cmake --preset run >/dev/null
cmake --build --preset run --target demo-assets demo-icon
mkdir -p "$tree"
build/demo-icon "$tree/pALISTO.ico"
cmake --preset "$preset" -DDEMO_WINDOWS_ICON="$PWD/$tree/pALISTO.ico" >/dev/null
cmake --build --preset "$preset"
build/demo-assets make "$tree/data"

zip=$(scripts/windows_release.sh "$tree" "$triple" build/demo-assets "$suffix")
echo "built: $zip ($tree/demo-gdi.exe, demo-ddraw.exe, demo-assets.exe; data in $tree/data)"
