#!/usr/bin/env bash
# Sets up a Debian 12 machine for Velmora, builds it, and runs it or its tests.
#
#   ./velmora.sh run [ARGS]     install what is missing, build, start the show runner
#   ./velmora.sh systest [ARGS] the same, but start the system test VM4TEST
#   ./velmora.sh record SHOW FILE [SECONDS]
#                               record SECONDS (default 10) of a show, by its
#                               letter, headless, to FILE (.gif, .mp4 or .webm)
#   ./velmora.sh test           install what is missing, build, run every test
#   ./velmora.sh test --sanitize   the same in a separate build with ASan and UBSan
#   ./velmora.sh build --release gcc|clang   only build everything as Release (-O3)
#                               with that compiler, in build-release-gcc|clang
#   ./velmora.sh setup          only install what is missing
#
# Every build here treats compiler warnings as errors (VELMORA_WERROR).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

packages=(
  cmake ninja-build g++ clang pkg-config
  libsdl2-dev libpng-dev zlib1g-dev
  console-setup-linux
  googletest libgtest-dev libbenchmark-dev
  libadplug-dev
  libgif-dev libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libx264-dev
  xvfb xauth imagemagick xdotool
  libx11-dev libxext-dev
  xscreensaver
  clang libfuzzer-14-dev
  python3
)

setup() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "velmora: installing ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
  fi
}

build() {  # build DIR [cmake options...]
  local dir="$1"; shift
  # ccache, where a developer has it, shares compiled objects between build
  # folders and worktrees; a fresh machine builds without it.
  local launch=()
  command -v ccache >/dev/null &&
    launch=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S "$here" -B "$dir" -G Ninja -DVELMORA_WERROR=ON "${launch[@]}" "$@" >/dev/null
  cmake --build "$dir"
}

cmd="${1:-run}"; shift || true
case "$cmd" in
  setup)
    setup ;;
  run)
    setup
    build "$here/build"
    cd "$here/build/dist"
    if [ -x ./VELMORA4 ]; then
      exec ./VELMORA4 "$@"
    fi
    echo "velmora: the show runner is not built yet; starting the platform demonstration instead (Esc ends it)."
    exec "$here/build/tools/PCDEMO" "$@" ;;
  systest)
    setup
    build "$here/build"
    cd "$here/build/dist"
    exec ./VM4TEST "$@" ;;
  record)
    if (($# < 2)); then
      echo "usage: $0 record SHOW FILE [SECONDS]" >&2
      exit 2
    fi
    show="$1" file="$2" seconds="${3:-10}"
    case "$file" in /*) ;; *) file="$PWD/$file" ;; esac
    setup
    build "$here/build"
    cd "$here/build/dist"
    exec ./VELMORA4 --display=headless --clock=virtual --record="$file" --record-seconds="$seconds" "$show" ;;
  test)
    setup
    if [ "${1:-}" = "--sanitize" ]; then
      build "$here/build-sanitize" -DVELMORA_SANITIZE=ON -DVELMORA_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug
      ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        LSAN_OPTIONS="suppressions=$here/tests/lsan.supp" \
        ctest --test-dir "$here/build-sanitize" --output-on-failure -j2
    else
      build "$here/build"
      ctest --test-dir "$here/build" --output-on-failure -j2
    fi ;;
  build)
    compiler="${2:-}"
    case "$compiler" in
      gcc) cc=gcc; cxx=g++ ;;
      clang) cc=clang; cxx=clang++ ;;
      *) cc="" ;;
    esac
    if [ "${1:-}" != "--release" ] || [ -z "$cc" ]; then
      echo "usage: $0 build --release gcc|clang" >&2
      exit 2
    fi
    setup
    build "$here/build-release-$compiler" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" ;;
  *)
    echo "usage: $0 run [ARGS] | systest [ARGS] | record SHOW FILE [SECONDS] | test [--sanitize] | build --release gcc|clang | setup" >&2
    exit 2 ;;
esac
