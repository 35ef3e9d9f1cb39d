#!/bin/sh
# Builds the benchmarks in Release into build/bench (preset bench), makes the
# default data set there, runs every benchmark with its peers and the floor in
# the same run (5 repetitions, 15 for whole programs, interleaved at random;
# medians) and prints the tables of medians and ratios. The JSON of each run
# and the Overdraw series go to build/bench/results/; the plot of that series
# goes to bench/overdraw.png. Last, the running programs' CPU under Xvfb beside
# the bare SDL2 peer's (bench/program_cpu.sh; its ROUNDS, SCREENS and PATHS
# apply; PROGRAM_CPU=0 leaves it out). Then the browser's figures: the pages
# built (scripts/web.sh build), the benchmark page's medians of compose and
# present and the frames a second the demo-ddraw page holds with the arrows
# held (bench/web_bench.mjs; WEB_BENCH=0 leaves it out).
#   scripts/bench.sh [extra Google Benchmark flags, e.g. --benchmark_filter=DemoFrame]
# BENCH_CPU=N pins the runs (not the build) to core N with taskset, for
# steadier figures on a busy machine.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh bench
. scripts/parallel.sh
cmake --preset bench >/dev/null
cmake --build --preset bench
data=build/bench/bench-data
build/bench/demo-assets make "$data"
results=build/bench/results
mkdir -p "$results"

pin=""
if [ -n "${BENCH_CPU:-}" ] && command -v taskset >/dev/null 2>&1; then
  pin="taskset -c $BENCH_CPU"
fi

status=0
repetitions=5
run() {
  name=$1
  shift
  echo
  echo "== $name"
  $pin "$@" --benchmark_repetitions=$repetitions --benchmark_report_aggregates_only=true \
    --benchmark_enable_random_interleaving=true \
    --benchmark_out="$results/$name.json" --benchmark_out_format=json || status=1
}

run frames build/bench/bench/bench_frames --data="$data" --series="$results/overdraw.dat" "$@"
# A run of a program's loop is one sample, and the window system's copies
# make its time vary more: three times the samples.
repetitions=15
# The bare loop presents through a texture, so the programs do too here; under
# the dummy driver the layer would take the window surface.
for program in gdi ddraw; do
  run "present_$program" env SDL_VIDEODRIVER=dummy SDL_RENDER_VSYNC=0 DEMO_PRESENT=texture \
    "build/bench/bench/bench_present_$program" --data="$data" "$@"
done

if grep -qv '^#' "$results/overdraw.dat" 2>/dev/null && command -v gnuplot >/dev/null 2>&1; then
  plot="data='$results/overdraw.dat'; out='bench/overdraw.png'"
  if gnuplot -e "$plot" bench/overdraw.gnuplot; then
    echo
    echo "plot: bench/overdraw.png"
  else
    status=1
  fi
fi
if [ "${PROGRAM_CPU:-1}" != 0 ]; then
  echo
  echo "== program_cpu"
  # Not pinned: a program's threads and the X server share the machine as they would.
  bench/program_cpu.sh build/bench "$data" 10 >"$results/program_cpu.txt" || status=1
  cat "$results/program_cpu.txt"
fi
if [ "${WEB_BENCH:-1}" != 0 ]; then
  echo
  echo "== web"
  scripts/web.sh build >/dev/null
  node bench/web_bench.mjs build/site 3 | tee "$results/web.txt" || status=1
fi
exit $status
