#!/usr/bin/env bash
# Memory and idle CPU of the host and one program together, in a window
# under Xvfb. PCDEMO draws its picture, then waits for a key for ten seconds.
# Prints VmRSS (shared pages counted in each process) and Pss (shared pages
# split between them) summed over both, then the CPU both used in 5 s idle.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
demo="${1:-$here/build/tools/PCDEMO}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
printf '100 move 300 200\n200 click 320 240\n10000 key Esc\n' > "$tmp/in.txt"
cd "$tmp"
VELMORA_INPUT="$tmp/in.txt" xvfb-run -a -s '-screen 0 1600x1200x24' "$demo" >/dev/null &
sleep 3
host=$(pgrep -o -f "^$demo\$")
child=$(pgrep -P "$host" | head -1)
rss=0; pss=0
for p in $host $child; do
  rss=$((rss + $(awk '/VmRSS/ {print $2}' /proc/$p/status)))
  pss=$((pss + $(awk '/^Pss:/ {print $2}' /proc/$p/smaps_rollup)))
done
echo "host + program: VmRSS $((rss / 1024)) MB, Pss $((pss / 1024)) MB"
ticks() { awk '{print $14 + $15}' /proc/$1/stat; }
h0=$(ticks $host); c0=$(ticks $child); sleep 5; h1=$(ticks $host); c1=$(ticks $child)
hz=$(getconf CLK_TCK)
echo "idle CPU over 5 s: host $(( (h1 - h0) * 1000 / hz / 5 / 10 )).$(( (h1 - h0) * 1000 / hz / 5 % 10 ))%, program $(( (c1 - c0) * 1000 / hz / 5 / 10 )).$(( (c1 - c0) * 1000 / hz / 5 % 10 ))%"
wait
