#!/usr/bin/env bash
# What recording costs, as README's Recording section gives it.
#
#   tools/measure_record.sh headless [LETTERS]  60 s of each show (default
#       M E W N R) recorded headless with the virtual clock to GIF and to
#       MP4: wall time, CPU time (host, program and encoder threads), and
#       how many times faster than real time.
#   tools/measure_record.sh window LETTER [SECONDS]  the show in its window
#       under Xvfb with the real clock for SECONDS (default 20), without a
#       recording, to GIF and to MP4: CPU time as a share of one core.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
cp "$here"/build/dist/*.CFG "$here"/build/dist/*.bif "$here"/build/dist/*.SYP "$here"/build/dist/*.LGO \
  "$here"/build/dist/*.PCX "$here"/build/dist/*.VMA "$tmp"/ 2>/dev/null || true
cd "$tmp"
velmora="$here/build/dist/VELMORA4"
case "${1:-}" in
  headless)
    echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
    for letter in ${2:-M E W N R}; do
      for ext in gif mp4; do
        /usr/bin/time -f "%e %U %S" -o time.txt env VELMORA_MACHINE=audio=none \
          "$velmora" --display=headless --clock=virtual --record="x.$ext" --record-seconds=60 "$letter" >/dev/null 2>&1
        read -r wall user sys < <(tail -1 time.txt)
        awk -v l="$letter" -v e="$ext" -v w="$wall" -v u="$user" -v s="$sys" -v b="$(stat -c %s "x.$ext")" \
          'BEGIN { printf "%s %s: %5.2f s wall, %5.2f s CPU, %4.1fx real time, %.1f MB\n", l, e, w, u + s, 60 / w, b / 1e6 }'
      done
    done ;;
  window)
    letter="${2:?usage: $0 window LETTER [SECONDS]}" seconds="${3:-20}"
    echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
    cat > run.sh <<SCRIPT
for rec in none gif mp4; do
  arg=""; [ \$rec != none ] && arg="--record=x.\$rec"
  /usr/bin/time -f "%U %S" -o time.\$rec timeout -s TERM $seconds env VELMORA_MACHINE=audio=none "$velmora" \$arg $letter >/dev/null 2>&1 || true
done
SCRIPT
    xvfb-run -a -s '-screen 0 1280x1024x24' bash run.sh
    for rec in none gif mp4; do
      read -r user sys < <(tail -1 "time.$rec")
      awk -v r="$rec" -v u="$user" -v s="$sys" -v t="$seconds" 'BEGIN { printf "%s: %.1f%% of a core\n", r, 100 * (u + s) / t }'
    done ;;
  *)
    echo "usage: $0 headless [LETTERS] | window LETTER [SECONDS]" >&2
    exit 2 ;;
esac
