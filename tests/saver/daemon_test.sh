#!/usr/bin/env bash
# XScreenSaver itself runs a Velmora hack on a private Xvfb: "-activate"
# puts the show on the screen, "-deactivate" ends it and leaves nothing.
#
#   daemon_test.sh DIST_DIR LAUNCHER
#
# Behind a flag (VELMORA_DAEMON_TEST=1): it needs Debian's xscreensaver, and
# the daemon refuses to run hacks as root, so as root it runs the daemon as
# the user nobody, which must be able to read a copy of the programs in /tmp.
# Exit code 77: skipped.
set -u
if [ "${VELMORA_DAEMON_TEST:-}" != 1 ]; then
  echo "skipped: set VELMORA_DAEMON_TEST=1 to run XScreenSaver itself"
  exit 77
fi
for c in Xvfb xscreensaver xscreensaver-command import convert; do
  command -v "$c" >/dev/null || { echo "skipped: $c is not installed"; exit 77; }
done
dist=$1 launcher=$2

tmp=$(mktemp -d /tmp/velmora-daemon.XXXXXX)
chmod 755 "$tmp"
S= X=
cleanup() {
  [ -n "$S" ] && kill "$S" 2>/dev/null
  [ -n "$X" ] && kill "$X" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- xscreensaver's log:"; cat "$tmp/xs.log" 2>/dev/null; exit 1; }

mkdir -p "$tmp/home" "$tmp/bin"
cp -a "$dist" "$tmp/dist"
cp "$launcher" "$tmp/bin/velmora-saver"
ln -s velmora-saver "$tmp/bin/velmora-doverovi-vud"
cat > "$tmp/home/.xscreensaver" <<'END'
mode:		one
selected:	0
timeout:	0:30:00
lock:		False
splash:		False
fade:		False
unfade:		False
programs:	"Velmora: Doverovi VUD"  velmora-doverovi-vud --no-sound \n
END
as=()
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody "$tmp"
  as=(runuser -u nobody --)
fi

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" 2>/dev/null &
X=$!
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.05; done
[ -s "$tmp/display" ] || fail "Xvfb did not start"
display=:$(head -n1 "$tmp/display")
run=("${as[@]}" env DISPLAY="$display" HOME="$tmp/home" PATH="$tmp/bin:$PATH" VELMORA_HOME="$tmp/dist"
     XDG_CONFIG_HOME="$tmp/config")

"${run[@]}" xscreensaver -no-splash -verbose >"$tmp/xs.log" 2>&1 &
S=$!
for _ in $(seq 100); do "${run[@]}" xscreensaver-command -time >/dev/null 2>&1 && break; sleep 0.1; done
"${run[@]}" xscreensaver-command -activate >/dev/null 2>&1 || fail "xscreensaver-command -activate"

hack() { pgrep -f "^$tmp/dist/VELMORA4" >/dev/null; }
for _ in $(seq 100); do hack && break; sleep 0.1; done
hack || fail "XScreenSaver did not start the hack"
sleep 3
DISPLAY="$display" import -window root "$tmp/on.png" || fail "no screenshot"
ink=$(convert "$tmp/on.png" -colorspace Gray -format '%[fx:mean]' info:)
awk -v m="$ink" 'BEGIN { exit !(m > 0.02) }' || fail "the screen is black (mean $ink)"

"${run[@]}" xscreensaver-command -deactivate >/dev/null 2>&1 || fail "xscreensaver-command -deactivate"
for _ in $(seq 40); do hack || break; sleep 0.05; done
hack && fail "the hack is still running after -deactivate"
[ -f "$tmp/config/velmora/VM4A.CFG" ] || fail "no per-user settings"
echo "passed: the show drew (mean grey $ink) and ended with -deactivate"
