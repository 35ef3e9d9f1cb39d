#!/bin/sh
# Installs the Debian packages that are missing, then returns.
#   scripts/setup.sh run|test|bench
# As root it uses apt-get, otherwise sudo when it is there; without either it
# stops with one line naming what to install.
set -eu

run_packages="cmake make g++ pkg-config libsdl2-dev libpng-dev zlib1g-dev libpugixml-dev nlohmann-json3-dev"
test_packages="$run_packages libgtest-dev libbenchmark-dev clang libclang-rt-14-dev \
xvfb xdotool x11-apps x11-utils libx11-dev libxfixes-dev tiled imagemagick python3-pil"
bench_packages="$run_packages libbenchmark-dev gnuplot-nox"

case "${1:-run}" in
  run) wanted=$run_packages ;;
  test) wanted=$test_packages ;;
  bench) wanted=$bench_packages ;;
  *) echo "usage: scripts/setup.sh run|test|bench" >&2; exit 2 ;;
esac

missing=""
for package in $wanted; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $package"
  fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  apt_get="apt-get"
elif command -v sudo >/dev/null 2>&1; then
  apt_get="sudo apt-get"
else
  echo "please install these Debian packages first:$missing" >&2
  exit 1
fi
echo "installing:$missing"
$apt_get update -qq
DEBIAN_FRONTEND=noninteractive $apt_get install -y -qq --no-install-recommends $missing >/dev/null
