#!/bin/sh
# Installs the Debian packages that are missing, then returns.
#   scripts/setup.sh run|test|bench|windows|web
#   scripts/setup.sh --packages run|test|bench|windows|web   prints the list
# As root it uses apt-get, otherwise sudo when it is there; without either it
# stops with one line naming what to install. A step that fails says which.
#
# Each configuration's packages are said here once. CMake's checks name the
# package of whatever they miss (cmake/DemoRequire.cmake), and a test holds
# every package they name to the list of the configuration they name.
set -eu

run_packages="cmake make g++ pkg-config libsdl2-dev libpng-dev libgif-dev libx11-dev zlib1g-dev
libpugixml-dev nlohmann-json3-dev"
bench_packages="$run_packages libbenchmark-dev gnuplot-nox xvfb xdotool"
# The Windows builds, 64-bit and 32-bit (scripts/windows.sh), with the static
# zlib that their PNG writer links.
windows_packages="$run_packages g++-mingw-w64-x86-64 g++-mingw-w64-i686 libz-mingw-w64-dev"
# The pages (scripts/web.sh); node runs emscripten's tools.
web_packages="$run_packages emscripten binaryen nodejs npm"
# The test build makes both Windows builds and both pages and runs the
# benchmarks' smoke, so it needs theirs; then what the tests drive:
# the sanitizers' and fuzzers' clang, X, Wine, Tiled and the image tools that
# make their inputs, and the browser.
test_packages="$windows_packages $web_packages libgtest-dev libbenchmark-dev clang
xvfb xdotool x11-apps x11-utils libxfixes-dev wine64 wine tiled imagemagick python3-pil chromium"

fail() { echo "scripts/setup.sh: $*" >&2; exit 1; }

listing=no
if [ "${1:-}" = --packages ]; then
  listing=yes
  shift
fi
config=${1:-run}
case "$config" in
  run) wanted=$run_packages ;;
  test) wanted=$test_packages ;;
  bench) wanted=$bench_packages ;;
  windows) wanted=$windows_packages ;;
  web) wanted=$web_packages ;;
  *) echo "usage: scripts/setup.sh [--packages] run|test|bench|windows|web" >&2; exit 2 ;;
esac
if [ "$listing" = yes ]; then
  printf '%s\n' $wanted | sort -u
  exit 0
fi

updated=no
# Installs those of the named packages that are not installed. node and npm
# count as there when their commands are: some machines have a node from
# elsewhere, which Debian's npm would conflict with.
install_missing() {
  missing=""
  for package in "$@"; do
    case "$package" in
      nodejs) command -v node >/dev/null 2>&1 && continue ;;
      npm) command -v npm >/dev/null 2>&1 && continue ;;
    esac
    case " $missing " in *" $package "*) continue ;; esac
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
    fail "please install these Debian packages first:$missing"
  fi
  echo "installing:$missing"
  if [ "$updated" = no ]; then
    $apt_get update -qq || fail "apt-get update failed (the package lists could not be read)"
    updated=yes
  fi
  DEBIAN_FRONTEND=noninteractive $apt_get install -y -qq --no-install-recommends $missing >/dev/null ||
    fail "apt-get install failed for:$missing"
}

install_missing $wanted

# The sanitizers' and libFuzzer's runtimes for clang come in a package named
# after its major version: libclang-rt-14-dev for clang 14.
if [ "$config" = test ]; then
  major=$(clang --version | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -n 1)
  [ -n "$major" ] || fail "cannot tell the version of clang from: $(clang --version | head -n 1)"
  install_missing "libclang-rt-$major-dev"
fi

# playwright-core drives the system's chromium; it must never fetch a browser.
if [ "$config" = test ] && [ ! -d "$(dirname "$0")/../node_modules/playwright-core" ]; then
  (cd "$(dirname "$0")/.." && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error) ||
    fail "npm ci failed (playwright-core from the npm registry, package-lock.json)"
fi
