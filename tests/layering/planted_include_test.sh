#!/bin/sh
# The layering check on a small tree of its own: clean, it passes; with one
# include planted where the layers forbid it, it fails naming the file.
#   planted_include_test.sh CHECK_SCRIPT
set -u
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A tree that keeps every rule: the layer includes its own headers and the
# assets it saves through; the program includes the shell, the display and
# the browser's entry point emscripten.
clean() {
  rm -rf "$work/tree"
  for folder in platform/core platform/sdl platform/web render scroll assets app programs \
      display/gdi bench tools; do
    mkdir -p "$work/tree/$folder"
  done
  printf '#include "platform/win32.h"\n#include "assets/image_writer.h"\n' \
    > "$work/tree/platform/core/state.cpp"
  printf '#include <SDL.h>\n' > "$work/tree/platform/sdl/video.cpp"
  printf '#include <emscripten.h>\n' > "$work/tree/platform/web/video.cpp"
  printf '#include "app/shell.h"\n#include "display/gdi/gdi_display.h"\n' \
    > "$work/tree/programs/gdi_program.cpp"
  printf '#include <emscripten.h>\n#include "app/frame_driver.h"\n' \
    > "$work/tree/programs/web_main.cpp"
  printf '#include "render/span_buffer.h"\n' > "$work/tree/render/span_buffer.cpp"
}

# run NAME EXPECTED_STATUS [FILE]: the check's status, and FILE named in its output.
run() {
  output=$(sh "$check" "$work/tree" 2>&1)
  got=$?
  if [ "$got" -ne "$2" ]; then
    echo "FAIL $1: status $got, expected $2"; echo "$output"; failures=$((failures + 1))
  elif [ $# -ge 3 ] && ! printf '%s\n' "$output" | grep -qxF "$work/tree/$3"; then
    echo "FAIL $1: $3 not named"; echo "$output"; failures=$((failures + 1))
  fi
}

clean
run "the clean tree" 0

# FILE and the line planted in it.
while IFS='|' read -r file line; do
  clean
  printf '%s\n' "$line" >> "$work/tree/$file"
  run "$line in $file" 1 "$file"
done <<'CASES'
platform/core/state.cpp|#include "app/shell.h"
platform/sdl/video.cpp|#include "programs/options.h"
platform/web/planted.h|#include "display/gdi/gdi_display.h"
platform/core/planted.cpp|#include  "bench/bench_assets.h"
platform/sdl/video.cpp|#include "tools/default_data.h"
render/span_buffer.cpp|#include "platform/win32.h"
app/shell.cpp|#include <SDL.h>
bench/web_main.cpp|#include <emscripten.h>
CASES

[ "$failures" -eq 0 ] && echo "every case as expected"
exit $((failures > 0))
