#!/usr/bin/env bash
# CPU share of a show run as an XScreenSaver hack: VELMORA4 with the show's
# letter drawing into the root window of a private Xvfb screen (1920x1080 by
# default), real clock, in a copy of the program directory. After 3 s of
# start-up it counts the CPU time of the host, the program and (when the
# show has started one) the resident music player over SECONDS, prints each
# as a share of one core, and ends the hack with SIGTERM as XScreenSaver does.
#
#   tools/measure_hack.sh LETTER [SECONDS] [WIDTHxHEIGHT] [MACHINE WORDS]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
letter="$1"
seconds="${2:-20}"
size="${3:-1920x1080}"
machine="${4:-}"
tmp="$(mktemp -d)"
tag="hack$$"
vector="/dev/shm/velmora-$(id -u)-$tag-int1C"
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$tmp/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$tmp"' EXIT
cp "$here"/build/dist/*.CFG "$here"/build/dist/*.bif "$here"/build/dist/*.SYP "$here"/build/dist/*.LGO "$tmp"/ 2>/dev/null || true
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.05; done
cd "$tmp"
DISPLAY=":$(head -n1 "$tmp/display")" VELMORA_VECTORS="$tag" VELMORA_MACHINE="$machine" \
  "$here/build/dist/VELMORA4" -root "$letter" >/dev/null &
host=$!
sleep 3
program=$(pgrep -P "$host" | head -1 || true)
player=0
if [ -e "$vector" ]; then player=$(od -An -tu4 -j64 -N4 "$vector" | tr -d ' '); fi
ticks() { if [ "$1" -gt 0 ] && [ -r "/proc/$1/stat" ]; then awk '{print $14 + $15}' "/proc/$1/stat"; else echo 0; fi; }
h0=$(ticks "$host"); p0=$(ticks "${program:-0}"); m0=$(ticks "$player")
sleep "$seconds"
h1=$(ticks "$host"); p1=$(ticks "${program:-0}"); m1=$(ticks "$player")
kill -TERM "$host"
wait "$host" || true
hz=$(getconf CLK_TCK)
share() { awk -v t="$1" -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.1f%%", t * 100 / hz / s }'; }
echo "VELMORA4 -root $letter at $size over ${seconds} s: host $(share $((h1 - h0))), program $(share $((p1 - p0))), player $(share $((m1 - m0))), together $(share $((h1 - h0 + p1 - p0 + m1 - m0)))"
