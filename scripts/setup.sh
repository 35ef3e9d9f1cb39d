#!/bin/sh
# Installs the Debian packages that are missing, then returns.
#   scripts/setup.sh run|test|bench|windows|web
# As root it uses apt-get, otherwise sudo when it is there; without either it
# stops with one line naming what to install.
set -eu

run_packages="cmake make g++ pkg-config libsdl2-dev libpng-dev libgif-dev libx11-dev zlib1g-dev libpugixml-dev nlohmann-json3-dev"
test_packages="$run_packages libgtest-dev libbenchmark-dev clang \
xvfb xdotool x11-apps x11-utils libx11-dev libxfixes-dev tiled imagemagick python3-pil \
g++-mingw-w64-x86-64 wine64 wine"
bench_packages="$run_packages libbenchmark-dev gnuplot-nox xvfb xdotool"
# The Windows builds, 64-bit and 32-bit (scripts/windows.sh); the tests add Wine.
windows_packages="$run_packages g++-mingw-w64-x86-64 g++-mingw-w64-i686"
# The pages (scripts/web.sh) and, for the tests, the browser that runs them.
web_packages="$run_packages emscripten binaryen"
test_packages="$test_packages emscripten binaryen chromium"

case "${1:-run}" in
  run) wanted=$run_packages ;;
  test) wanted=$test_packages ;;
  bench) wanted=$bench_packages ;;
  windows) wanted=$windows_packages ;;
  web) wanted=$web_packages ;;
  *) echo "usage: scripts/setup.sh run|test|bench|windows|web" >&2; exit 2 ;;
esac

updated=no
# Installs those of the named packages that are not installed.
install_missing() {
  missing=""
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing="$missing $package"
    fi
  done
  [ -z "$missing" ] && return 0

  if [ "$(id -u)" -eq 0 ]; then
    apt_get="apt-get"
  elif command -v sudo >/dev/null 2>&1; then
    apt_get="sudo apt-get"
  else
    echo "please install these Debian packages first:$missing" >&2
    exit 1
  fi
  echo "installing:$missing"
  if [ "$updated" = no ]; then
    $apt_get update -qq
    updated=yes
  fi
  DEBIAN_FRONTEND=noninteractive $apt_get install -y -qq --no-install-recommends $missing >/dev/null
}

install_missing $wanted

# The sanitizers' and libFuzzer's runtimes for clang come in a package named
# after its major version: libclang-rt-14-dev for clang 14.
if [ "${1:-run}" = test ]; then
  major=$(clang --version | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -n 1)
  if [ -z "$major" ]; then
    echo "cannot tell the version of clang from: $(clang --version | head -n 1)" >&2
    exit 1
  fi
  install_missing "libclang-rt-$major-dev"
fi

# node and npm: any install of node 18 or later will do (some machines have
# one from elsewhere, which Debian's npm would conflict with).
if [ "${1:-run}" = test ] || [ "${1:-run}" = web ]; then
  command -v node >/dev/null 2>&1 || install_missing nodejs
  command -v npm >/dev/null 2>&1 || install_missing npm
fi
# playwright-core drives the system's chromium; it must never fetch a browser.
if [ "${1:-run}" = test ] && [ ! -d "$(dirname "$0")/../node_modules/playwright-core" ]; then
  (cd "$(dirname "$0")/.." && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --silent)
fi
