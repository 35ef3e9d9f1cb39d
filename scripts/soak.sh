#!/bin/sh
# The soak: each program headless for MINUTES (10 by default) under a random
# storm of input injected through the platform layer's test hooks, then ESC.
# Built with AddressSanitizer and UndefinedBehaviorSanitizer (LeakSanitizer
# looks for leaks at the end); fails on any sanitizer report, on resident
# memory that grows after the warm-up, on a stretch of time with the focus and
# no frames, and on an exit status other than 0.
#   scripts/soak.sh [MINUTES] [gdi|ddraw]     both programs in turn by default
# The build is scripts/test.sh's own (preset test, build/test).
set -eu
cd "$(dirname "$0")/.."
usage="usage: scripts/soak.sh [MINUTES] [gdi|ddraw]"
minutes=${1:-10}
case "${2:-both}" in
  both) programs="gdi ddraw" ;;
  gdi | demo-gdi) programs=gdi ;;
  ddraw | demo-ddraw) programs=ddraw ;;
  *) echo "$usage" >&2; exit 2 ;;
esac
if ! seconds=$(awk -v m="$minutes" 'BEGIN { if (m !~ /^[0-9]*\.?[0-9]+$/ || m * 60 < 1) exit 1; printf "%d", m * 60 + 0.5 }'); then
  echo "$usage" >&2
  exit 2
fi

scripts/setup.sh test
. scripts/parallel.sh
cmake --preset test >/dev/null
cmake --build --preset test --target demo_soak_ddraw demo_soak_gdi
build=build/test

status=0
for program in $programs; do
  errors="$build/soak-$program.stderr"
  if "$build/tests/soak/demo_soak_$program" --seconds "$seconds" 2>"$errors"; then
    result=0
  else
    result=$?
  fi
  if [ -s "$errors" ]; then
    cat "$errors" >&2
  fi
  if grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$errors"; then
    echo "demo-$program: the sanitizers reported (in $errors)" >&2
    status=1
  elif [ "$result" -ne 0 ]; then
    echo "demo-$program: the soak ended with status $result" >&2
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "soak passed: $programs, $seconds s each"
exit "$status"
