#!/bin/sh
# Fails when SDL is named outside platform/sdl/ (and the tests and benchmarks
# that drive it), when emscripten's headers are named outside platform/web/
# (and the browser's entry point and benchmark page), when the portable
# folders (render/, scroll/, assets/) include a platform header, or when
# platform/, which stands for the Windows API, includes anything of app/,
# programs/, display/, bench/ or tools/. Each offending file is named.
set -u
root=$1
status=0
sources() { grep -rlE "$1" "$root" --include='*.h' --include='*.cpp' | grep -v "^$root/build/"; }
sdl=$(sources '#include *[<"]SDL' \
  | grep -vE "^$root/(platform/sdl|bench|tests/platform|tests/integration|tests/e2e)/" || true)
if [ -n "$sdl" ]; then
  echo "SDL included outside platform/sdl/:"; echo "$sdl"; status=1
fi
web=$(sources '#include *[<"]emscripten' \
  | grep -vE "^$root/(platform/web/|programs/web_main\.cpp$|bench/web_bench_main\.cpp$)" || true)
if [ -n "$web" ]; then
  echo "emscripten included outside platform/web/:"; echo "$web"; status=1
fi
portable=$(grep -rlE '#include *"platform/' "$root/render" "$root/scroll" "$root/assets" || true)
if [ -n "$portable" ]; then
  echo "platform header included in a portable folder:"; echo "$portable"; status=1
fi
upward=$(grep -rlE '#include *"(app|programs|display|bench|tools)/' "$root/platform" \
  --include='*.h' --include='*.cpp' || true)
if [ -n "$upward" ]; then
  echo "platform/ includes a folder above it:"; echo "$upward"; status=1
fi
exit $status
