#!/bin/bash
# Runs both programs and every demo-assets command under a range of
# address-space limits (ulimit -v) and fails if any of them dies of a signal:
# whatever allocation fails, the answer must be a clean status 0 or 1.
# The commands that write (make, render's images and GIFs, export, import of
# TMX and Tiled JSON) write into an empty folder on every run: with status 0
# it must then hold exactly what the same command wrote without a limit, with
# status 1 no file at all (nothing half-written, no temporary, no set
# folder), and the tool's status 1 is exactly one line.
#
#   scripts/scan_address_space.sh [BUILD_DIR]
#
# BUILD_DIR holds demo-gdi, demo-ddraw and demo-assets built without the
# sanitizers (AddressSanitizer needs terabytes of address space, so no limit
# can be set under it); by default build/, the run preset's, built here.
# The programs run headless (SDL's dummy driver) and are asked to end with
# SIGTERM after half a second, which SDL turns into a close request. Accepted:
# exit status 0 or 1, and death by that SIGTERM when it came before SDL
# installed its handler; status 1 only with a last line on standard error that
# starts with the program's name. A limit too low for the loader to map the
# libraries (status 127, before any of our code runs), or that kills the
# dynamic loader itself while it starts the program (gdb shows where, when it
# is installed), is counted apart.
# Anything else - another signal, another status, a status 1 without the
# program's line, no end within 5 s of the SIGTERM - fails.
# Prints one line per command with what each limit gave.
set -u
cd "$(dirname "$0")/.."
build=${1:-build}
if [ $# -eq 0 ]; then
  . scripts/parallel.sh
  cmake --preset run >/dev/null || exit 1
  cmake --build --preset run --target demo-gdi demo-ddraw demo-assets >/dev/null || exit 1
fi
for program in demo-gdi demo-ddraw demo-assets; do
  if [ ! -x "$build/$program" ]; then
    echo "scan_address_space: no $build/$program (build it without DEMO_SANITIZE)" >&2
    exit 1
  fi
done
if nm -C "$build/demo-assets" 2>/dev/null | grep -q __asan_init; then
  echo "scan_address_space: $build is built with AddressSanitizer; give a plain build" >&2
  exit 1
fi
build=$(cd "$build" && pwd)

scratch=$(mktemp -d /tmp/demo-scan-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
"$build/demo-assets" make "$scratch/data" >/dev/null || exit 1

failures=0
ulimit -c 0
# Set by scan_writes: the folder a writing command writes into, emptied
# before each run, and the folder holding what it wrote without a limit.
out=$scratch/out
reference=

# dies_in_loader LIMIT_KB COMMAND...: true when, run again under gdb at that
# limit, the command dies inside the dynamic loader's own start (the C library's
# thread-local storage cannot be set up), before any code of ours: that is the
# loader failing to start the program, as a status 127 is.
dies_in_loader() {
  command -v gdb >/dev/null 2>&1 || return 1
  local limit=$1
  shift
  gdb -q -batch -ex 'set follow-exec-mode new' -ex run -ex bt \
      --args /bin/sh -c 'ulimit -v "$0" && exec "$@"' "$limit" "$@" </dev/null 2>&1 |
    grep -A2 'received signal' | grep -q -E 'rtld\.c|_dl_start|dl_main'
}

# run LIMIT_KB SECONDS_BEFORE_SIGTERM COMMAND...: sets $outcome to "0", "1",
# "term", "loader" or a failure ("signal N", "status N", "hung").
run() {
  local limit=$1 patience=$2
  shift 2
  if [ -n "$reference" ]; then rm -rf "$out" && mkdir "$out"; fi
  (ulimit -v "$limit" && exec "$@") >/dev/null 2>"$scratch/err" &
  local pid=$! waited=0
  if [ "$patience" != "-" ]; then
    sleep "$patience"
    kill -TERM "$pid" 2>/dev/null
    while kill -0 "$pid" 2>/dev/null && [ $waited -lt 50 ]; do sleep 0.1; waited=$((waited + 1)); done
    if kill -0 "$pid" 2>/dev/null; then
      kill -KILL "$pid" 2>/dev/null
      wait "$pid" 2>/dev/null
      outcome=hung
      return
    fi
  fi
  wait "$pid" 2>/dev/null
  local status=$?
  if [ $status -eq 0 ]; then
    outcome=0
    if [ -n "$reference" ] && ! diff -r "$reference" "$out" >/dev/null 2>&1; then
      outcome="status 0 writing other than an unlimited run: $(diff -rq "$reference" "$out" 2>&1 | head -n 3 | tr '\n' ' ')"
    fi
  elif [ $status -eq 1 ]; then
    # Left behind: any file, and any hidden folder (a set's own folder,
    # .NAME.new-PID-XXXXXX, must go with its run); the target's folder may stay.
    local left=
    [ -n "$reference" ] &&
      left=$(cd "$out" && find . -mindepth 1 \( ! -type d -o -name '.*' \) | head -n 5 | tr '\n' ' ')
    if ! tail -n 1 "$scratch/err" | grep -q "^$(basename "$1"): "; then
      outcome="status 1 without the program's line"
    elif [ "$(basename "$1")" = demo-assets ] && [ "$(wc -l <"$scratch/err")" -ne 1 ]; then
      outcome="status 1 with $(wc -l <"$scratch/err") lines"
    elif [ -n "$left" ]; then
      outcome="status 1 leaving $left"
    else
      outcome=1
    fi
  elif [ $status -eq 127 ] && grep -q "error while loading shared libraries" "$scratch/err"; then
    outcome=loader
  elif [ $status -eq 143 ] && [ "$patience" != "-" ]; then
    outcome=term
  elif [ $status -gt 128 ] && [ ! -s "$scratch/err" ] && dies_in_loader "$limit" "$@"; then
    outcome=loader
  elif [ $status -gt 128 ]; then
    outcome="signal $((status - 128))"
  else
    outcome="status $status"
  fi
}

# scan NAME FROM_KB TO_KB STEP_KB PATIENCE COMMAND...: one line of counts.
scan() {
  local name=$1 from=$2 to=$3 step=$4 patience=$5
  shift 5
  local zero=0 one=0 term=0 loader=0 lowestZero= bad=
  for ((limit = from; limit <= to; limit += step)); do
    run "$limit" "$patience" "$@"
    case $outcome in
      0) zero=$((zero + 1)); [ -z "$lowestZero" ] && lowestZero=$limit ;;
      1) one=$((one + 1)) ;;
      term) term=$((term + 1)) ;;
      loader) loader=$((loader + 1)) ;;
      *) bad="$bad ${limit}KB:$outcome($(head -c 200 "$scratch/err" | tr '\n' ' '))"
         failures=$((failures + 1)) ;;
    esac
  done
  printf '%-32s %6d-%6d KB step %4d: %3d x 0 (first at %s KB), %3d x 1, %d x SIGTERM, %d x loader\n' \
    "$name" "$from" "$to" "$step" "$zero" "${lowestZero:-none}" "$one" "$term" "$loader"
  if [ -n "$bad" ]; then echo "  FAILED:$bad"; fi
}

# scan_writes NAME FROM_KB TO_KB STEP_KB COMMAND...: scan for a command
# whose output lies in $out, judged against its run without a limit.
scan_writes() {
  local name=$1 from=$2 to=$3 step=$4
  shift 4
  rm -rf "$out" "$scratch/reference" && mkdir "$out"
  if ! "$@" >/dev/null 2>"$scratch/err"; then
    echo "$name: fails without a limit: $(head -n 1 "$scratch/err")"
    failures=$((failures + 1))
    return
  fi
  mv "$out" "$scratch/reference"
  reference=$scratch/reference
  scan "$name" "$from" "$to" "$step" - "$@"
  reference=
}

# attribute ELEMENT NAME FILE: the number an XML element's attribute holds.
attribute() {
  sed -n "s/.*<$1 [^>]* $2=\"\([0-9]*\)\".*/\1/p" "$3" | head -n 1
}

# The scene exported once, and the same map as Tiled JSON with its tile set
# inside, both of which import reads back into the data set.
scene=$scratch/scene
"$build/demo-assets" export "$scratch/data" "$scene" >/dev/null || exit 1
cells=$(sed -n '/<data/,/<\/data>/{/</d;p}' "$scene/scene.tmx" | tr -d '\n')
w=$(attribute map width "$scene/scene.tmx")
h=$(attribute map height "$scene/scene.tmx")
tw=$(attribute map tilewidth "$scene/scene.tmx")
th=$(attribute map tileheight "$scene/scene.tmx")
printf '{"type":"map","orientation":"orthogonal","renderorder":"right-down","infinite":false,
"width":%s,"height":%s,"tilewidth":%s,"tileheight":%s,
"tilesets":[{"firstgid":1,"name":"tiles","tilewidth":%s,"tileheight":%s,"tilecount":%s,
"columns":%s,"image":"tiles.png","imagewidth":%s,"imageheight":%s}],
"layers":[{"type":"tilelayer","id":1,"name":"map","width":%s,"height":%s,"data":[%s]}]}\n' \
  "$w" "$h" "$tw" "$th" "$tw" "$th" "$(attribute tileset tilecount "$scene/tiles.tsx")" \
  "$(attribute tileset columns "$scene/tiles.tsx")" "$(attribute image width "$scene/tiles.tsx")" \
  "$(attribute image height "$scene/tiles.tsx")" "$w" "$h" "$cells" >"$scene/scene.tmj"

export SDL_VIDEODRIVER=dummy
data=$scratch/data
cd "$data" || exit 1
scan "demo-gdi" 20000 48000 250 0.5 "$build/demo-gdi"
scan "demo-ddraw" 20000 48000 250 0.5 "$build/demo-ddraw"
scan_writes "demo-assets make" 5000 12000 100 "$build/demo-assets" make "$out/made"
scan "demo-assets check" 5000 12000 100 - "$build/demo-assets" check "$data"
scan_writes "demo-assets render" 5000 16000 100 "$build/demo-assets" render "$data" "$out/frame.png"
# The largest frame the default map serves, written as a BMP.
scan_writes "demo-assets render 3040x2272" 5000 60000 500 \
  "$build/demo-assets" render "$data" "$out/frame.bmp" --size 3040x2272
# A frame too large for the ring's limit.
scan "demo-assets render 32767x32767" 5000 2105000 300000 - \
  "$build/demo-assets" render "$data" "$scratch/frame.bmp" --size 32767x32767
scan_writes "demo-assets render GIF" 5000 16000 100 \
  "$build/demo-assets" render "$data" "$out/frames.gif" --frames 1-5
scan_writes "demo-assets render GIF 1600x1200" 5000 60000 500 \
  "$build/demo-assets" render "$data" "$out/frames.gif" --frames 1-3 --size 1600x1200
scan_writes "demo-assets export" 5000 12000 100 "$build/demo-assets" export "$data" "$out/scene"
scan_writes "demo-assets import TMX" 5000 12000 100 \
  "$build/demo-assets" import "$scene/scene.tmx" "$out/data"
scan_writes "demo-assets import TMJ" 5000 12000 100 \
  "$build/demo-assets" import "$scene/scene.tmj" "$out/data"

if [ $failures -gt 0 ]; then
  echo "scan_address_space: $failures runs died of a signal, did not end cleanly or left a wrong file"
  exit 1
fi
echo "scan_address_space: every run ended with status 0 or 1"
