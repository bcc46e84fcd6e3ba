#!/usr/bin/env bash
# The soak: builds the sanitizer build's programs, assets and watcher
# (build-sanitize, as `./velmora.sh test --sanitize` does), then runs
# soak.py with the arguments given (see soak/README.md, or --help).
#
#   soak/soak.sh                       every program, both rounds, 10 machine minutes each
#   soak/soak.sh --seed 42 --minutes 1 --program M --round garbage
#   soak/soak.sh --no-build ...        skip the build
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
build="$root/build-sanitize"
if [ "${1:-}" = "--no-build" ]; then
  shift
else
  launch=()
  command -v ccache >/dev/null &&
    launch=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S "$root" -B "$build" -G Ninja -DVELMORA_WERROR=ON "${launch[@]}" \
    -DVELMORA_SANITIZE=ON -DVELMORA_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
  nice cmake --build "$build" --target VELMORA4 VM4MENUS MELODRIX assets soak_watch
fi
exec nice python3 "$here/soak.py" --build "$build" "$@"
