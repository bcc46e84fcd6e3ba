#!/usr/bin/env bash
# CPU share of one show at the shipped settings: VELMORA4 LETTER (host and
# program together) over 20 s in a 640x480 Xvfb screen with the real clock,
# from 3 s after the start.
#   tools/show_cpu.sh LETTER [PROGRAM_DIRECTORY]   (default build/dist)
set -uo pipefail
letter=$1
cd "${2:-$(dirname "${BASH_SOURCE[0]}")/../build/dist}"
xvfb-run -a -s '-screen 0 640x480x24' ./VELMORA4 "$letter" >/dev/null 2>&1 &
runner=$!
sleep 3
# The host is the VELMORA4 below xvfb-run; the program is its child.
descends() { local p=$1; while [ "$p" -gt 1 ]; do [ "$p" = "$runner" ] && return 0; p=$(awk '{print $4}' "/proc/$p/stat"); done; return 1; }
host=""
for p in $(pgrep -x VELMORA4); do descends "$p" && [ -z "$host" ] && host=$p; done
if [ -z "$host" ]; then
  echo "VELMORA4 $letter did not start" >&2
  exit 1
fi
child=$(pgrep -P "$host")
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
h0=$(ticks "$host"); c0=$(ticks "$child"); sleep 20; h1=$(ticks "$host"); c1=$(ticks "$child")
hz=$(getconf CLK_TCK)
share() { local t=$(($1 * 1000 / hz / 20)); echo "$((t / 10)).$((t % 10))%"; }
echo "VELMORA4 $letter: $(share $((h1 - h0 + c1 - c0))) of one core (host $(share $((h1 - h0))), program $(share $((c1 - c0))))"
kill "$host"
wait
