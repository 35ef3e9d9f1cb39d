#!/bin/sh
# What the running programs cost: the CPU seconds per second of all of a
# program's threads while its scene moves at the display's rate, under Xvfb,
# beside the same figure for the bare SDL2 peer (bench/sdl_peer.cpp) on the
# same screen, and the X server's own CPU in both cases. For each screen one
# Xvfb; in it each program and its peer in turn, each held on a moving scene
# for SECONDS after a second of warm-up: the arrows held (right and down, then
# left and up, turn about every two seconds) and the pointer circling. CPU
# from /proc/PID/task/*/stat (utime + stime of every thread) and the X
# server's /proc/PID/stat. The figures are medians over the rounds.
#   bench/program_cpu.sh BUILD_DIR DATA_DIR [SECONDS]
# ROUNDS=N (default 3) rounds; SCREENS="WxH ..." (default 640x480 1024x768
# 1920x1080); PATHS="auto texture surface" the layer's present paths to
# measure (default auto: the layer's own choice); INTEGER=1 measures
# demo-ddraw with --integer too, right after it on the same screen (named
# demo-ddraw/PATH+integer); FIGURES=FILE keeps each run's line of figures (see
# measure).
set -eu
build=$1
data=$2
seconds=${3:-10}
rounds=${ROUNDS:-3}
screens=${SCREENS:-640x480 1024x768 1920x1080}
paths=${PATHS:-auto}
display=:${PROGRAM_CPU_DISPLAY:-73}
hz=$(getconf CLK_TCK)
for tool in Xvfb xdotool; do
  command -v $tool >/dev/null 2>&1 || { echo "program_cpu.sh: $tool is not installed" >&2; exit 1; }
done
for file in "$build/demo-gdi" "$build/demo-ddraw" "$build/bench/bench_sdl_peer"; do
  [ -x "$file" ] || { echo "program_cpu.sh: no program $file" >&2; exit 1; }
done
build=$(cd "$build" && pwd)
work=$(mktemp -d)
server=""
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT

# utime + stime in ticks, summed over the lines of the stat files given.
ticks() {
  cat "$@" 2>/dev/null | sed 's/.*) //' | awk '{t += $12 + $13} END {print t + 0}'
}

# One xdotool run that moves the scene for about the given seconds: the
# pointer visits 20 points of a circle in the window each second.
drive() {
  window=$1 width=$2 height=$3 length=$4
  set -- $(awk -v wid="$window" -v w="$width" -v h="$height" -v s="$length" 'BEGIN {
    r = (w < h ? w : h) / 4; steps = int(s * 20) + 1
    for (i = 0; i < steps; ++i) {
      if (i % 40 == 0) {
        if (int(i / 40) % 2 == 0) printf "keyup Left Up keydown Right Down "
        else printf "keyup Right Down keydown Left Up "
      }
      a = i * 2 * 3.14159265 / 20
      printf "mousemove --window %d %d %d sleep 0.05 ", wid, w / 2 + r * cos(a), h / 2 + r * sin(a)
    }
    printf "keyup Left Up Right Down"
  }')
  DISPLAY=$display xdotool "$@" >/dev/null 2>&1
}

# measure NAME TITLE COMMAND...: one line of figures into $work/figures: the
# screen, NAME, the path taken, the CPU and the X server's CPU in hundredths
# of a per cent of one core, the pictures a second that the program reported.
measure() {
  name=$1 title=$2
  shift 2
  (cd "$data" && DISPLAY=$display exec "$@") >"$work/out" 2>&1 &
  pid=$!
  window=$(DISPLAY=$display timeout 20 xdotool search --sync --onlyvisible --name "^$title\$" \
           2>/dev/null | head -n 1) || true
  if [ -z "$window" ]; then
    echo "program_cpu.sh: $name showed no window titled \"$title\":" >&2
    cat "$work/out" >&2
    kill "$pid" 2>/dev/null || true
    exit 1
  fi
  eval "$(DISPLAY=$display xdotool getwindowgeometry --shell "$window")"
  DISPLAY=$display xdotool windowfocus "$window" 2>/dev/null || true
  drive "$window" "$WIDTH" "$HEIGHT" $((seconds + 2)) &
  driver=$!
  sleep 1
  before=$(ticks /proc/$pid/task/*/stat)
  xbefore=$(ticks /proc/$server/stat)
  sleep "$seconds"
  after=$(ticks /proc/$pid/task/*/stat)
  xafter=$(ticks /proc/$server/stat)
  wait "$driver" 2>/dev/null || true
  DISPLAY=$display xdotool key --window "$window" Escape 2>/dev/null || true
  for _ in 1 2 3 4 5 6 7 8 9 10; do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  path=$(sed -n 's/.*presents through the \([a-z]*\) path.*/\1/p' "$work/out" | tail -n 1)
  rate=$(sed -n 's/.*pictures, \([0-9.]*\) a second.*/\1/p' "$work/out" | tail -n 1)
  echo "$screen $name ${path:--} $(((after - before) * 10000 / (hz * seconds))) \
$(((xafter - xbefore) * 10000 / (hz * seconds))) ${rate:-0}" >>"$work/figures"
}

echo "machine: $(sed -n 's/^model name[^:]*: //p' /proc/cpuinfo | head -n 1)," \
     "$(grep -c ^processor /proc/cpuinfo) CPUs listed; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
round=1
while [ $round -le "$rounds" ]; do
  for screen in $screens; do
    Xvfb "$display" -screen 0 "${screen}x24" -nolisten tcp >/dev/null 2>&1 &
    server=$!
    for _ in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do
      DISPLAY=$display xdotool getdisplaygeometry >/dev/null 2>&1 && break
      sleep 0.25
    done
    w=${screen%x*}
    h=${screen#*x}
    for path in $paths; do
      request=$path
      [ "$path" = auto ] && request=""
      measure "demo-gdi/$path" pALISTO env DEMO_PRESENT=$request DEMO_PRESENT_REPORT=1 "$build/demo-gdi"
    done
    measure "peer-gdi" sdl-peer "$build/bench/bench_sdl_peer" --window 480 272
    for path in $paths; do
      request=$path
      [ "$path" = auto ] && request=""
      # measure sets path to the one taken: the name keeps the one asked for.
      label=demo-ddraw/$path
      measure "$label" pALISTO env DEMO_PRESENT=$request DEMO_PRESENT_REPORT=1 "$build/demo-ddraw"
      if [ "${INTEGER:-0}" = 1 ]; then
        measure "$label+integer" pALISTO env DEMO_PRESENT=$request DEMO_PRESENT_REPORT=1 \
          "$build/demo-ddraw" --integer
      fi
    done
    measure "peer-ddraw" sdl-peer "$build/bench/bench_sdl_peer" --full-screen 640 480
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    server=""
  done
  round=$((round + 1))
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg); $rounds rounds of $seconds s, medians;" \
     "CPU in % of one core (all threads), the X server's beside it;" \
     "fps: pictures presented a second"

[ -n "${FIGURES:-}" ] && cp "$work/figures" "$FIGURES"
# The median of each (screen, name), then the table with each program beside its
# peer, the screens from the smallest.
sort -k1,1V -k2,2 "$work/figures" | awk '
  function median(v, n,    i, j, t) {
    for (i = 2; i <= n; ++i) for (j = i; j > 1 && v[j - 1] > v[j]; --j) {
      t = v[j]; v[j] = v[j - 1]; v[j - 1] = t
    }
    return v[int((n + 1) / 2)]
  }
  function flush() {
    if (n == 0) return
    cpu[key] = median(c, n); xcpu[key] = median(x, n); fps[key] = median(r, n); path[key] = p[n]
    order[++keys] = key; n = 0
  }
  { k = $1 " " $2; if (k != key) { flush(); key = k }
    ++n; p[n] = $3; c[n] = $4; x[n] = $5; r[n] = $6 }
  END {
    flush()
    printf "%-10s %-18s %-8s %7s %7s %6s %9s %9s %5s %5s\n", "screen", "program", "path", \
           "CPU %", "peer %", "ratio", "X prog %", "X peer %", "fps", "peer"
    for (i = 1; i <= keys; ++i) {
      split(order[i], f, " "); if (f[2] ~ /^peer/) continue
      split(f[2], q, "/"); peer = f[1] " peer-" substr(q[1], 6)
      printf "%-10s %-18s %-8s %7.1f %7.1f %6.2f %9.1f %9.1f %5.1f %5.1f\n", f[1], f[2], \
             path[order[i]], cpu[order[i]] / 100, cpu[peer] / 100, \
             (cpu[peer] > 0 ? cpu[order[i]] / cpu[peer] : 0), xcpu[order[i]] / 100, \
             xcpu[peer] / 100, fps[order[i]], fps[peer]
    }
  }'
