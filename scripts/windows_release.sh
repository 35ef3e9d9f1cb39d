#!/bin/sh
# Packs a Windows build tree into the release zip (scripts/windows.sh runs it,
# and so does the release's test on the test build's tree):
#   scripts/windows_release.sh TREE TRIPLE TOOL [SUFFIX]
# TREE holds demo-gdi.exe, demo-ddraw.exe and demo-assets.exe and its
# CMakeCache.txt names the version; TRIPLE is mingw-w64's (its strip); TOOL is
# this machine's demo-assets, which makes data\. Writes
# TREE/pALISTO-VERSION-windowsSUFFIX.zip, whole or not at all, holding
#   pALISTO-VERSION-windowsSUFFIX\  the three .exe files stripped, data\ and
#                                   README.txt (how to start, CR LF ends)
# and prints its path.
set -eu
if [ $# -lt 3 ] || [ $# -gt 4 ]; then
  echo "usage: scripts/windows_release.sh TREE TRIPLE TOOL [SUFFIX]" >&2
  exit 2
fi
tree=$1 triple=$2 tool=$3 suffix=${4:-}
sources=$(cd "$(dirname "$0")/.." && pwd)
for file in CMakeCache.txt demo-gdi.exe demo-ddraw.exe demo-assets.exe; do
  if [ ! -f "$tree/$file" ]; then
    echo "windows_release.sh: $tree is not a Windows build: it has no $file" >&2
    exit 1
  fi
done
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$tree/CMakeCache.txt")
if [ -z "$version" ]; then
  echo "windows_release.sh: $tree/CMakeCache.txt names no version" >&2
  exit 1
fi
name="pALISTO-$version-windows$suffix"
stage="$tree/release"
rm -rf "$stage"
mkdir -p "$stage/$name"
for program in demo-gdi demo-ddraw demo-assets; do
  "$triple-strip" -o "$stage/$name/$program.exe" "$tree/$program.exe"
done
"$tool" make "$stage/$name/data" >/dev/null
# Windows' own line ends, for Notepad.
sed -e "s/@VERSION@/$version/" -e 's/$/\r/' "$sources/programs/windows/README.txt" \
  >"$stage/$name/README.txt"
(cd "$stage" && cmake -E tar cf "../$name.zip.part" --format=zip "$name")
mv "$tree/$name.zip.part" "$tree/$name.zip"
rm -rf "$stage"
echo "$tree/$name.zip"
