#!/usr/bin/env bash
# Makes the gallery: a few seconds of each show, recorded by
# `./velmora.sh record` headless with the virtual clock. Some shows run in
# 320x200 or with fewer fading steps to keep the pictures small; those
# settings are changed in build/dist/VM4A.CFG for their recording only.
# Doodle is drawn by the input script gallery-doodle.txt.
set -euo pipefail
docs="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$docs")"
cfg="$root/build/dist/VM4A.CFG"

# set OFFSET VALUE: one setting, a 16-bit word at its byte offset.
set_word() {
  printf "\\x$(printf %02x $(($2 & 255)))\\x$(printf %02x $(($2 >> 8)))" |
    dd of="$cfg" bs=1 seek="$1" conv=notrunc status=none
}

record() {  # record LETTER SECONDS [OFFSET VALUE]...
  local letter="$1" seconds="$2"
  shift 2
  cp "$cfg" "$cfg.gallery"
  while (($#)); do
    set_word "$1" "$2"
    shift 2
  done
  "$root/velmora.sh" record "$letter" "$docs/gallery-$letter.gif" "$seconds" >/dev/null
  mv "$cfg.gallery" "$cfg"
}

"$root/velmora.sh" setup
readonly mode320x200=19
record M 3 10 $mode320x200             # Doverovi VUD
record S 6                              # Screen Message
record N 3 110 $mode320x200            # Rad Azare
record P 3 122 6                        # PCX Slide Show: 6 fading steps
VELMORA_INPUT="$docs/gallery-doodle.txt" record D 5
record E 3                              # Diziriruz ID
record W 4                              # Weaver
record I 4                              # Night and Day
record T 3 132 $mode320x200            # Duva raz Uzida
record R 6                              # Serenade
ls -l "$docs"/gallery-*.gif
