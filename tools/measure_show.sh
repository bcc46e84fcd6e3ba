#!/usr/bin/env bash
# CPU share of a show at the shipped settings, as a user runs it: VELMORA4
# with the show's letter in a 640x480 window under Xvfb, real clock, in a
# copy of the program directory. After 3 s of start-up it counts the CPU
# time of the host, the program and (when a show has started one) the
# resident music player over SECONDS, and prints each as a share of one core.
#
#   tools/measure_show.sh LETTER [SECONDS] [MACHINE WORDS]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
letter="$1"
seconds="${2:-20}"
machine="${3:-}"
tmp="$(mktemp -d)"
tag="measure$$"
vector="/dev/shm/velmora-$(id -u)-$tag-int1C"
trap 'rm -rf "$tmp"' EXIT
cp "$here"/build/dist/*.CFG "$here"/build/dist/*.bif "$here"/build/dist/*.SYP "$here"/build/dist/*.LGO "$here"/build/dist/*.PCX "$here"/build/dist/*.VMA "$tmp"/ 2>/dev/null || true
# The run ends itself after the measurement, as closing the window does,
# which also switches a resident player off with the machine.
echo "$(( (seconds + 6) * 1000 )) end" > "$tmp/in.txt"
cd "$tmp"
VELMORA_INPUT="$tmp/in.txt" VELMORA_VECTORS="$tag" VELMORA_MACHINE="$machine" \
  xvfb-run -a -s '-screen 0 1280x1024x24' "$here/build/dist/VELMORA4" "$letter" >/dev/null &
sleep 3
host=$(pgrep -o -f "^$here/build/dist/VELMORA4 $letter\$")
program=$(pgrep -P "$host" | head -1 || true)
player=0
if [ -e "$vector" ]; then player=$(od -An -tu4 -j64 -N4 "$vector" | tr -d ' '); fi
ticks() { if [ "$1" -gt 0 ] && [ -r "/proc/$1/stat" ]; then awk '{print $14 + $15}' "/proc/$1/stat"; else echo 0; fi; }
h0=$(ticks "$host"); p0=$(ticks "$program"); m0=$(ticks "$player")
sleep "$seconds"
h1=$(ticks "$host"); p1=$(ticks "$program"); m1=$(ticks "$player")
hz=$(getconf CLK_TCK)
share() { awk -v t="$1" -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.1f%%", t * 100 / hz / s }'; }
echo "VELMORA4 $letter over ${seconds} s: host $(share $((h1 - h0))), program $(share $((p1 - p0))), player $(share $((m1 - m0))), together $(share $((h1 - h0 + p1 - p0 + m1 - m0)))"
wait
