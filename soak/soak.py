#!/usr/bin/env python3
"""The soak: every show, the main menu and the settings program run headless
with the virtual clock, run after run, each run with its own VM4A.CFG and
VM4B.CFG and its own input script, until each program has run a given
machine time in each round.

Round "inrange": every field drawn at random within the range the settings
program allows. Round "garbage": random bytes, truncated files, every field
at an extreme, fields anywhere in 16 bits, text without terminators.

Each run is checked: the program ends by itself after its last key (shows)
or at the script's end, with no crash, no sanitizer report, no leftover
process; its machine clock keeps advancing (soak_watch ends a run whose clock
stalls, or that outlives its wall limit); resident memory stays flat over
the long runs. Everything comes from the seed: a run is replayed with
--seed S --program P --round R --run N.
"""
import argparse
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import time

SHOWS = "MSNPDEWITR"
PROGRAMS = list(SHOWS) + ["menu", "settings"]
ROUNDS = ["inrange", "garbage"]
SONGS = ["CANON.SYP", "ELISE.SYP", "GRACE.SYP", "GREENSL.SYP", "JACQUES.SYP", "MINUET.SYP",
         "MOUNTAIN.SYP", "ODETOJOY.SYP"]
MODES = [0x13, 0x100, 0x101, 0x103, 0x105]

# VM4A.CFG: 104 words in file order, each with the values the settings
# program lets a user store. ("int", lo, hi), ("yn",), ("mode",), ("pal",)
# for 1..9, ("choice", n) for 0..n-1, ("of", [values]), ("any",) for the
# reserved words no program acts on.
YN, MODE, PAL, ANY = ("yn",), ("mode",), ("pal",), ("any",)
DELAY = ("int", 0, 32000)


def rng_int(lo, hi):
    return ("int", lo, hi)


FIELDS = [
    ("mirrorDelay", DELAY), ("mirrorDepth", rng_int(10, 80)), ("mirrorPattern1", YN), ("mirrorPattern2", YN),
    ("mirrorPattern3", YN), ("mirrorScreenMode", MODE), ("mirrorPaletteShift", YN),
    ("mirrorShiftAfter", rng_int(1, 32000)), ("mirrorPattern4", YN), ("mirrorShape", ("choice", 4)),
    ("mirrorPalette", PAL), ("mirrorRandom", YN), ("mirrorClearAfter", DELAY), ("reservedWord1", ANY),
    ("mirrorUseFirst", YN), ("mirrorUseSecond", YN), ("mirrorUseThird", YN),
    ("weaverDelay", DELAY), ("weaverPalette", PAL), ("weaverPaletteShift", YN), ("weaverPattern3Type", ("choice", 3)),
    ("weaverPlotPattern", ("choice", 2)), ("weaverShiftAfter", rng_int(1, 32000)), ("weaverScreenMode", MODE),
    ("weaverPattern1", YN), ("weaverPattern2", YN), ("weaverPattern3", YN), ("weaverPattern4", YN),
    ("weaverClearAfter", DELAY), ("weaverRandom", YN), ("weaverDuration", rng_int(1, 32000)),
    ("messageFloat", YN), ("messageZoomType", ("choice", 3)), ("messageZoom", YN), ("messageSingleChar", YN),
    ("messageRise", YN), ("messageScatter", YN), ("messagePalette", PAL), ("messagePaletteShift", YN),
    ("messageScreenMode", MODE), ("messageRandom", YN), ("messageFloatDuration", rng_int(1, 32000)),
    ("messageFade", YN),
    ("prismDelay", DELAY), ("prismShiftRate", rng_int(1, 32000)), ("prismMaxStep", rng_int(2, 30)),
    ("prismMinStep", rng_int(1, 10)), ("prismRepeatLimit", rng_int(1, 32000)), ("prismRandom", YN),
    ("prismClearAfter", DELAY), ("prismPattern1", YN), ("prismPattern2", YN), ("prismPattern3", YN),
    ("prismPattern4", YN), ("prismPattern5", YN), ("prismScreenMode", MODE),
    ("menuFadeSteps", DELAY), ("menuFadeDelay", DELAY), ("paletteClearDelay", DELAY),
    ("pcxPictureCount", rng_int(1, 5)), ("pcxDisplayTime", rng_int(1, 32000)), ("pcxFadeSteps", DELAY),
    ("pcxFadeDelay", DELAY), ("pcxClearType", ("choice", 2)), ("pcxRandomOrder", ("choice", 2)),
    ("timeSpaceClockSize", rng_int(1, 4)), ("timeSpaceScreenMode", MODE), ("timeSpacePlanets", YN),
    ("timeSpaceShowTime", YN), ("timeSpaceDelay", rng_int(10, 32000)), ("timeSpace12Hour", YN),
    ("doodleDrawPalette", rng_int(0, 9)), ("doodleDisplayPalette", rng_int(0, 9)), ("doodleDrawSize", rng_int(1, 99)),
    ("doodlePaletteDelay", DELAY), ("doodleByteImage", ("choice", 4)), ("doodleDrawColor", rng_int(0, 255)),
    ("reservedWord2", ANY), ("reservedWord3", ANY),
    ("menagerieDelay", DELAY), ("messageDelay", DELAY), ("passwordEnabled", YN),
    ("reservedWord4", ANY), ("reservedWord5", ANY), ("reservedWord6", ANY), ("reservedWord7", ANY),
    ("serenadeVolume", rng_int(0, 255)), ("serenadeDelay", DELAY), ("serenadeClearRate", DELAY),
    ("serenadeRandomMusic", YN),
    ("menagerieBackPatterns", DELAY), ("menagerieForeAPatterns", DELAY), ("menagerieForeBPatterns", DELAY),
    ("menagerieCenterPatterns", DELAY), ("menageriePalette", rng_int(0, 9)), ("menagerieClearRate", DELAY),
    ("menagerieShiftQty", DELAY), ("menagerieScreenMode", ("of", [0x101, 0x103, 0x105])),
    ("nightDayDelay", rng_int(1, 20)), ("nightDayStars", YN), ("nightDayLights", YN), ("nightDayFlying", YN),
    ("nightDayStreet", YN), ("nightDayFrequency", rng_int(1, 19)),
]
assert len(FIELDS) == 104
INDEX = {name: i for i, (name, _) in enumerate(FIELDS)}
SET_BYTES, STR_BYTES = 208, 269
ALNUM = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
PRINTABLE = ALNUM + " .,!?-+*/()"
# Passwords the soak switches on: no letter of a menu button, so that a
# character of a password typed once more than needed, should it reach the
# menu, only presses Exit (which is where the run is going anyway).
PASSWORD_CHARS = "bcfjkloquvyzBCFJKLOQUVYZ0123456789"

# The delays of each show (milliseconds a plot or a frame), for the bound on
# how long the show may take to answer its last key.
SHOW_DELAYS = {
    "M": ["mirrorDelay"], "S": ["messageDelay"], "N": ["prismDelay"], "P": ["pcxFadeDelay"],
    "D": ["doodlePaletteDelay"], "E": ["menagerieDelay"], "W": ["weaverDelay", "menagerieDelay"],
    "I": ["nightDayDelay"], "T": ["timeSpaceDelay"], "R": ["serenadeDelay"],
}


def in_range_value(r, kind):
    """A value of the field's range: its ends now and then, otherwise spread
    evenly over the orders of magnitude, so that small delays (the shows'
    usual pace) are as likely as the slow ones."""
    k = kind[0]
    if k == "yn":
        return r.choice([0, 1])
    if k == "mode":
        return r.choice(MODES)
    if k == "pal":
        return r.randint(1, 9)
    if k == "choice":
        return r.randrange(kind[1])
    if k == "of":
        return r.choice(kind[1])
    if k == "any":
        return r.randint(-32768, 32767)
    lo, hi = kind[1], kind[2]
    p = r.random()
    if p < 0.08:
        return lo
    if p < 0.12:
        return hi
    return max(lo, min(hi, lo + int(round(math.exp(r.uniform(0, math.log(hi - lo + 2))))) - 1))


def in_range_records(r):
    words = [in_range_value(r, kind) for _, kind in FIELDS]
    w = dict(zip((n for n, _ in FIELDS), range(104)))
    # The settings program keeps the maximum step above the minimum and a
    # depth of at most 50 in 320x200.
    if words[w["prismMaxStep"]] <= words[w["prismMinStep"]]:
        words[w["prismMaxStep"]] = words[w["prismMinStep"]] + 1
    if words[w["mirrorScreenMode"]] == 0x13:
        words[w["mirrorDepth"]] = min(words[w["mirrorDepth"]], 50)
    words[w["passwordEnabled"]] = 1 if r.random() < 0.2 else 0
    message = "".join(r.choice(PRINTABLE) for _ in range(r.choice([0, 1, r.randint(1, 40), r.randint(1, 80), 80])))
    if len(message) > 40 and words[w["messageScreenMode"]] == 0x13:
        words[w["messageScreenMode"]] = 0x101
    password = "".join(r.choice(PASSWORD_CHARS) for _ in range(r.choice([0, r.randint(1, 8), 8])))
    song = r.choice(SONGS)
    a = struct.pack("<104h", *words)
    b = bytearray(STR_BYTES)
    b[0:11] = bytes(r.randrange(256) for _ in range(11))
    b[11:11 + len(message)] = message.encode()
    b[92:92 + len(password)] = password.encode()
    b[103:256] = bytes(r.randrange(256) for _ in range(153))
    b[256:256 + len(song)] = song.encode()
    return a, bytes(b)


EXTREMES = [-32768, -32767, -1, 0, 1, 2, 255, 256, 32000, 32001, 32767]


def garbage_records(r):
    """Damaged or hand-edited files, each of the two chosen independently.
    Returns (a, b, kinds) where a file of None is left out of the directory."""
    good_a, good_b = in_range_records(r)
    ka = r.choice(["random", "truncated", "extremes", "one_extreme", "anywhere", "mixed", "long", "empty",
                   "missing"])
    if ka == "random":
        a = bytes(r.randrange(256) for _ in range(r.choice([r.randint(0, 207), 208, r.randint(209, 400)])))
    elif ka == "truncated":
        a = good_a[:r.randint(0, 207)]
    elif ka == "extremes":
        a = struct.pack("<104h", *(r.choice(EXTREMES) for _ in range(104)))
    elif ka == "one_extreme":
        a = struct.pack("<104h", *([r.choice(EXTREMES)] * 104))
    elif ka == "anywhere":
        a = struct.pack("<104h", *(r.randint(-32768, 32767) for _ in range(104)))
    elif ka == "mixed":
        words = list(struct.unpack("<104h", good_a))
        for _ in range(r.randint(1, 12)):
            words[r.randrange(104)] = r.choice([r.randint(-32768, 32767), r.choice(EXTREMES)])
        a = struct.pack("<104h", *words)
    elif ka == "long":
        a = good_a + bytes(r.randrange(256) for _ in range(r.randint(1, 300)))
    elif ka == "empty":
        a = b""
    else:
        a = None
    kb = r.choice(["good", "random", "truncated", "unterminated", "empty", "long", "missing"])
    if kb == "good":
        b = good_b
    elif kb == "random":
        b = bytes(r.randrange(256) for _ in range(r.choice([r.randint(0, 268), 269, r.randint(270, 600)])))
    elif kb == "truncated":
        b = good_b[:r.randint(0, 268)]
    elif kb == "unterminated":
        b = bytes([r.choice(b"AZaz09~\x7f\xff")]) * 269
    elif kb == "empty":
        b = b""
    elif kb == "long":
        b = good_b + b"\x01" * r.randint(1, 300)
    else:
        b = None
    # The password box of a show's end waits for the stored password; a run
    # types only those of PASSWORD_CHARS, so another one is not switched on
    # (a value of 1 switches it on, any other leaves it off).
    if a is not None and len(a) >= 2 * INDEX["passwordEnabled"] + 2:
        words_a = bytearray(a)
        at = 2 * INDEX["passwordEnabled"]
        if struct.unpack_from("<h", words_a, at)[0] == 1 and password_of(b) is None:
            struct.pack_into("<h", words_a, at, 2)
            a = bytes(words_a)
    return a, b, "%s/%s" % (ka, kb)


def password_of(b):
    """The password as the box takes it (up to 8 characters), or None when it
    cannot be typed in a script."""
    if b is None:
        return ""
    raw = (b[92:103] + bytes(11))[:11] if len(b) > 92 else bytes(11)
    raw = raw.split(b"\0")[0][:8]
    text = raw.decode("latin-1")
    return text if all(c in PASSWORD_CHARS for c in text) else None


def words_of(a):
    """The record as the programs load it: a short file fills the front of an
    all-zero record."""
    if a is None:
        return [0] * 104
    data = (a[:SET_BYTES] + bytes(SET_BYTES))[:SET_BYTES]
    return list(struct.unpack("<104h", data))


def answer_bound_ms(letter, words):
    """How long a show may take, in machine time, from its last key to the
    program's end: eight whole-screen fades (the show's own fade and clear,
    the show's end, the menu's start and end, the exit), palette switches
    and clears, the PCX fades, a good number of the show's own delays and
    of the shared pattern delay,
    all taken generously (a negative delay counts as the 16-bit wait it
    would be)."""
    u = lambda name: words[INDEX[name]] & 0xFFFF
    clamp = lambda name: max(0, min(32000, words[INDEX[name]]))
    steps = clamp("menuFadeSteps")
    fades = (steps if 1 <= steps <= 50 else 10) * clamp("menuFadeDelay")  # the fades take 10 steps outside 1..50
    bound = 60_000 + 8 * fades + 12_000 * u("paletteClearDelay")
    if letter == "P":
        bound += 4 * u("pcxFadeSteps") * u("pcxFadeDelay") + 1000 * u("pcxDisplayTime")
    bound += 2000 * max(u(n) for n in SHOW_DELAYS[letter])
    # The shared pattern primitives (stamps, screen clears, Serenade's
    # figures) wait the Diziriruz ID delay after each stamp: a figure of
    # Serenade's rings stamps some 16 000 times between two polls.
    bound += 20_000 * u("menagerieDelay")
    return bound


# --- input scripts ----------------------------------------------------------------------

KEYS = list("abcdefghijklmnopqrstuvwxyz0123456789") + [
    "Enter", "Esc", "Backspace", "Tab", "Space", "F1", "F5", "F10", "Up", "Down", "Left", "Right", "Home", "End",
    "PgUp", "PgDn", "Ins", "Del", "Ctrl+C", "Y", "N"]
MENU_KEYS = list("MSNPDEWITRGHA") * 4 + list("XLKQZ19") + ["Esc", "Enter", "Space", "Up", "F1"]
SETTINGS_KEYS = list("MSNPDEWITRGHA") * 2 + list("ABCDEFGHIJKLMNOP") * 2 + list("0123456789YNRBPWCFS") + [
    "Enter", "Enter", "Esc", "Backspace", "Space", "Up", "Tab"]


class Script:
    def __init__(self):
        self.lines = []

    def add(self, ms, text):
        self.lines.append((int(ms), text))

    def text(self):
        self.lines.sort(key=lambda x: x[0])
        return "".join("%d %s\n" % (ms, t) for ms, t in self.lines)


def random_mouse(r, s, t0, t1, mean_ms, clicks, buttons=("left", "right")):
    t = t0 + r.expovariate(1 / mean_ms)
    while t < t1:
        x, y = r.randint(-20, 1040), r.randint(-20, 780)
        if clicks and r.random() < 0.3:
            s.add(t, "click %d %d%s" % (x, y, " right" if r.choice(buttons) == "right" else ""))
        elif clicks and r.random() < 0.2:
            button = r.choice(buttons)
            s.add(t, "press %s" % button)
            s.add(t + r.randint(1, 400), "move %d %d" % (r.randint(0, 1023), r.randint(0, 767)))
            s.add(t + r.randint(401, 900), "release %s" % button)
            t += 900
        else:
            s.add(t, "move %d %d" % (x, y))
        t += r.expovariate(1 / mean_ms)


def show_script(r, letter, length_ms, bound_ms, password):
    """Mouse movements (and for Doodle, drawing and its keys) until the last
    key at length_ms; then, where the password is on, the password for the
    box at the show's end, from an eighth of the bound after the last key
    on; then Esc
    again and again, so that the menu that follows ends the program (keys
    typed while it fades in are dropped, by design). The script's end comes
    bound_ms after the last key: reaching it means the show did not answer.
    Keys the program is not reading meanwhile wait in the script once the
    keyboard is full, and the end with them: a program that never reads
    keys again ends by the watcher's wall-time limit."""
    s = Script()
    if letter == "D":
        random_mouse(r, s, 0, length_ms - 1000, 700, True)
        t = r.expovariate(1 / 4000)
        while t < length_ms - 1000:
            s.add(t, "key %s" % r.choice([k for k in KEYS if k not in ("Esc", "Enter")]))
            t += r.expovariate(1 / 4000)
        # Whatever tool is at work lets go: both buttons up, a click on the
        # colour swatches (ends a block move), Enter (ends typed text); then
        # the last key proper.
        s.add(length_ms - 40, "release left")
        s.add(length_ms - 30, "release right")
        s.add(length_ms - 20, "click 300 460")
        s.add(length_ms - 10, "key Enter")
        last = r.choice(["key Esc", "key Enter"])
    else:
        # A show started by its letter sees no clicks (the menu installs the
        # mouse driver), so clicks would only be lost here: the mouse moves.
        random_mouse(r, s, 0, length_ms - 10, 1500, False)
        last = "key %s" % r.choice(KEYS + ["Space", "Esc"])
    s.add(length_ms, last)
    t = length_ms + 1000
    tries = []
    if password is not None:
        # The box appears once the show has seen the key; typed earlier, the
        # password would be emptied out with the rest of the keyboard. A key
        # of the show's end may have reached the box, so the box is in one
        # of two states: an entry under way or "Incorrect Password!!!"
        # waiting for a key. Enter, Enter, the password brings the first to
        # an empty entry and opens the box; Enter, the password opens it
        # from the second.
        # How long the show takes to get there is not known: the password
        # comes at an eighth of the bound, and again at each further eighth
        # (once the box has opened, what follows only presses the menu's Exit).
        tries = [length_ms + eighth * bound_ms // 8 for eighth in range(1, 7)]
        for t in tries:
            for keys in (["Enter", "Enter"], ["Enter"]):
                for k in keys:
                    s.add(t, "key " + k)
                    t += 100
                if password:
                    s.add(t, "type " + password)
                    t += 10
                s.add(t, "key Enter")
                t += 1000
        t = length_ms + bound_ms // 8 + 3000
    # Esc after one second, two, four... and at least every 24th of the
    # bound: a menu that comes back after a long fade gets one soon.
    step = 1000
    while t < length_ms + bound_ms:
        if not any(start - 100 <= t <= start + 2300 for start in tries):  # never inside a try
            s.add(t, "key Esc")
        t += step
        step = min(2 * step, max(1000, bound_ms // 24))
    s.add(length_ms + bound_ms, "end")
    return s


def menu_script(r, length_ms, password, keys):
    """Keys and clicks at random times over the whole run, the show letters
    most often; the password now and then, for the boxes that ask for it."""
    s = Script()
    random_mouse(r, s, 0, length_ms, 3000, True, buttons=("left", "left", "right"))
    t = r.expovariate(1 / 6000)
    while t < length_ms:
        if password is not None and r.random() < 0.1:
            s.add(t, "type %s" % password if password else "key Enter")
            s.add(t + 5, "key Enter")
        elif r.random() < 0.1:
            s.add(t, "type %d" % r.choice([0, 1, 5, 10, 99, 255, 32000, 32767, 99999, r.randint(0, 40000)]))
        else:
            s.add(t, "key %s" % r.choice(keys))
        t += r.expovariate(1 / 6000)
    s.add(length_ms, "end")
    return s


# --- running ---------------------------------------------------------------------------

def parse_watch(out):
    samples, end = [], None
    for line in out.splitlines():
        f = line.split()
        if not f:
            continue
        if f[0] == "sample":
            samples.append(tuple(int(x) for x in f[1:5]))
        elif f[0] == "end":
            end = {"status": f[1], "code": int(f[2]), "machine_ms": int(f[3]), "wall_ms": int(f[4]),
                   "next": int(f[5]), "count": int(f[6]), "quit": int(f[7]), "peak_kb": int(f[8]),
                   "leftover": int(f[9])}
    return samples, end


SANITIZER_MARKS = ("AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer", "runtime error:")


def run_one(opts, program, round_name, index):
    """One run: its files and script from its own seed, the program under
    soak_watch, the checks. Returns a dict of what happened."""
    r = random.Random("%d:%s:%s:%d" % (opts.seed, program, round_name, index))
    long_run = index == 0 and opts.long_ms > 0 and round_name == "inrange"
    if long_run:
        # The long run, for the memory check: the shipped settings, whose
        # pace is known, so that the run is long in wall time too.
        with open(os.path.join(opts.dist, "VM4A.CFG"), "rb") as f:
            a = f.read()
        with open(os.path.join(opts.dist, "VM4B.CFG"), "rb") as f:
            b = f.read()
        kinds = "shipped"
    elif round_name == "inrange":
        a, b = in_range_records(r)
        kinds = "in range"
    else:
        a, b, kinds = garbage_records(r)
    words = words_of(a)
    password = password_of(b) if words[INDEX["passwordEnabled"]] == 1 else None
    if program in SHOWS:
        length = opts.long_ms if long_run else r.randint(opts.min_ms, opts.max_ms)
        bound = answer_bound_ms(program, words)
        script = show_script(r, program, length, bound, password)
        args = [program]
    else:
        length = opts.long_ms if long_run else r.randint(opts.min_ms, opts.max_ms)
        bound = 0
        script = menu_script(r, length, password, MENU_KEYS if program == "menu" else SETTINGS_KEYS)
        args = [] if program == "menu" or r.random() < 0.5 else [r.choice("MSNPDEWITRGHA")]
    exe = "VELMORA4" if program in SHOWS or program == "menu" else "VM4MENUS"

    rundir = os.path.join(opts.work, "%s-%s-%d" % (program, round_name, index))
    shutil.rmtree(rundir, ignore_errors=True)
    os.makedirs(rundir)
    for name in os.listdir(opts.dist):
        if name not in ("VM4A.CFG", "VM4B.CFG"):
            os.symlink(os.path.join(opts.dist, name), os.path.join(rundir, name))
    for name, data in (("VM4A.CFG", a), ("VM4B.CFG", b)):
        if data is not None:
            with open(os.path.join(rundir, name), "wb") as f:
                f.write(data)
    with open(os.path.join(rundir, "script.txt"), "w") as f:
        f.write(script.text())

    env = dict(os.environ)
    env.update({
        "VELMORA_DISPLAY": "headless", "VELMORA_CLOCK": "virtual", "VELMORA_INPUT": "script.txt",
        "VELMORA_MACHINE": "audio=none",
        "VELMORA_VECTORS": "soak%d-%s-%s-%d" % (os.getpid(), program, round_name, index),
        # A small quarantine: ASan's default holds up to 256 MB of freed
        # memory, which would look like growth in a show that allocates and
        # frees as it draws.
        "ASAN_OPTIONS": "detect_leaks=1:quarantine_size_mb=16",
        "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1",
        "LSAN_OPTIONS": "suppressions=%s" % opts.lsan_supp,
    })
    cmd = [opts.watch, "--stall", str(opts.stall), "--wall", str(opts.wall), "--", "./" + exe] + args
    p = subprocess.run(cmd, cwd=rundir, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    samples, end = parse_watch(p.stdout.decode(errors="replace"))
    err = p.stderr.decode(errors="replace")
    with open(os.path.join(rundir, "stderr.txt"), "w") as f:
        f.write(err)
    with open(os.path.join(rundir, "watch.txt"), "wb") as f:
        f.write(p.stdout)

    res = {"program": program, "round": round_name, "index": index, "kinds": kinds, "length": length,
           "bound": bound, "dir": rundir, "samples": samples, "end": end, "problems": []}
    probs = res["problems"]
    if end is None:
        probs.append("soak_watch gave no result (exit %d): %s" % (p.returncode, err[-500:]))
        return res
    missing = a is None or b is None
    expected = 1 if missing else 0
    if end["status"] == "stalled":
        probs.append("hang: the machine clock stood still for %s s at %d ms" % (opts.stall, end["machine_ms"]))
    elif end["status"] == "walltime":
        probs.append("did not end within %s s of wall time (machine time %d ms)" % (opts.wall, end["machine_ms"]))
    elif end["status"] == "signalled":
        probs.append("ended on signal %d" % end["code"])
    elif end["code"] != expected and not (missing and end["code"] == 0 and end["count"] and
                                          end["next"] >= end["count"]):
        # A missing file is reported with a wait for a key; the script's
        # end may come first.
        probs.append("exit code %d, expected %d" % (end["code"], expected))
    for mark in SANITIZER_MARKS:
        if mark in err:
            at = err.find(mark)
            probs.append("sanitizer report: " + err[max(0, at - 200):at + 600].strip())
            break
    if "the program ended on signal" in err:
        probs.append("host: " + err[err.find("the program ended on signal"):][:80].strip())
    if end["leftover"]:
        probs.append("%d processes of the run were still alive after the host ended" % end["leftover"])
    # With the password on, the end is not checked: keys held back while the
    # keyboard was full arrive together, and the box then takes them in an
    # order no script can plan for.
    if program in SHOWS and not missing and end["status"] == "exited" and password is None:
        if end["count"] and end["next"] >= end["count"]:
            probs.append("the show did not end within %d ms of machine time after its last key at %d ms" %
                         (bound, length))
        res["answer_ms"] = max(0, end["machine_ms"] - length)
    # Resident memory, from the first minute of machine time to the end:
    # samples while the program runs its course: up to the last key of a
    # show, and never those of the exit itself (the clock stands still while
    # the process ends, and the leak check at the exit has memory of its own).
    until = min(end["machine_ms"], length if program in SHOWS else end["machine_ms"])
    after = [s for s in samples if 60_000 <= s[1] < until and s[2] > 0]
    if len(after) >= 4 and after[-1][1] - after[0][1] >= 60_000:
        first = after[0][2]
        last = max(s[2] for s in after[-max(1, len(after) // 4):])
        res["growth_kb"] = (first, last)
        if last > first + max(opts.growth_kb, first // 5):
            probs.append("resident memory grew from %d kB at one minute to %d kB at the end" % (first, last))
    if not probs and not opts.keep:
        shutil.rmtree(rundir, ignore_errors=True)
    return res


def replay_line(opts, res):
    return ("soak/soak.sh --no-build --build %s --seed %d --program %s --round %s --run %d --keep%s" %
            (opts.build, opts.seed, res["program"], res["round"], res["index"], opts.run_options))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build-sanitize", help="build folder with dist/ and soak/soak_watch")
    ap.add_argument("--seed", type=int, default=None, help="the seed (default: from the time; printed)")
    ap.add_argument("--minutes", type=float, default=10, help="machine minutes per program and round")
    ap.add_argument("--program", action="append", choices=PROGRAMS, help="only these programs (repeatable)")
    ap.add_argument("--round", action="append", choices=ROUNDS, help="only these rounds (repeatable)")
    ap.add_argument("--run", type=int, default=None, help="replay only this run (with --program and --round)")
    ap.add_argument("--min-seconds", type=float, default=5, help="shortest run, machine seconds")
    ap.add_argument("--max-seconds", type=float, default=150, help="longest run, machine seconds")
    ap.add_argument("--long-seconds", type=float, default=600,
                    help="machine seconds of each program's first in-range run, at the shipped settings, "
                         "for the memory check (0: none)")
    ap.add_argument("--stall", type=float, default=60, help="wall seconds without machine time before a hang")
    ap.add_argument("--wall", type=float, default=900, help="wall seconds a single run may take")
    ap.add_argument("--growth-kb", type=int, default=16384, help="resident growth allowed in kB (or a fifth)")
    ap.add_argument("--work", default=None, help="folder for the runs (default BUILD/soak-runs)")
    ap.add_argument("--keep", action="store_true", help="keep every run's folder, not only failed ones")
    ap.add_argument("--report", default=None, help="also write the figures to this file")
    opts = ap.parse_args()

    here = os.path.dirname(os.path.abspath(__file__))
    build = opts.build = os.path.abspath(opts.build)
    opts.dist = os.path.join(build, "dist")
    opts.watch = os.path.join(build, "soak", "soak_watch")
    opts.lsan_supp = os.path.join(here, "..", "tests", "lsan.supp")
    opts.work = os.path.abspath(opts.work or os.path.join(build, "soak-runs"))
    for path in (os.path.join(opts.dist, "VELMORA4"), os.path.join(opts.dist, "VM4MENUS"), opts.watch):
        if not os.access(path, os.X_OK):
            sys.exit("soak: %s is missing: build the programs, the assets and soak_watch first" % path)
    if opts.seed is None:
        opts.seed = int(time.time() * 1000) % 1_000_000_007
    opts.min_ms, opts.max_ms = int(opts.min_seconds * 1000), int(opts.max_seconds * 1000)
    opts.long_ms = int(opts.long_seconds * 1000)
    # What a replay needs besides the seed to draw the same run.
    opts.run_options = " --min-seconds %g --max-seconds %g --long-seconds %g" % (
        opts.min_seconds, opts.max_seconds, opts.long_seconds)
    budget_ms = int(opts.minutes * 60_000)
    programs = opts.program or PROGRAMS
    rounds = opts.round or ROUNDS
    os.makedirs(opts.work, exist_ok=True)
    print("soak: seed %d, %g machine minutes per program and round, build %s" % (opts.seed, opts.minutes, build),
          flush=True)

    failed = []
    table = []
    for round_name in rounds:
        for program in programs:
            machine = active = wall = peak = runs = 0
            worst = None
            growth = []
            indices = [opts.run] if opts.run is not None else None
            index = 0
            while (indices is None and active < budget_ms) or (indices and index <= max(indices)):
                if indices and index not in indices:
                    index += 1
                    continue
                res = run_one(opts, program, round_name, index)
                end = res["end"] or {"machine_ms": 0, "wall_ms": 0, "peak_kb": 0}
                runs += 1
                machine += max(end["machine_ms"], 1)
                if res["kinds"] != "shipped":  # the long run comes on top of the budget
                    active += max(min(end["machine_ms"], res["length"]), 1)
                wall += end["wall_ms"]
                peak = max(peak, end["peak_kb"])
                if "answer_ms" in res and (worst is None or res["answer_ms"] > worst[0]):
                    worst = (res["answer_ms"], res["bound"])
                if "growth_kb" in res:
                    growth.append(res["growth_kb"])
                if res["problems"]:
                    failed.append(res)
                    print("soak: FAIL %s %s run %d (%s): %s\n  replay: %s\n  folder: %s" % (
                        program, round_name, index, res["kinds"], "; ".join(res["problems"]),
                        replay_line(opts, res), res["dir"]), flush=True)
                index += 1
            row = (round_name, program, runs, active, machine, wall, peak, worst, growth)
            table.append(row)
            print("soak: %-8s %-8s %4d runs, machine %8.1f s (%.1f s before the last key), wall %7.1f s, "
                  "peak %7.1f MB%s%s" % (round_name, program, runs, machine / 1000, active / 1000, wall / 1000,
                                         peak / 1024,
                ", slowest answer %.1f s (bound %.0f s)" % (worst[0] / 1000, worst[1] / 1000) if worst else "",
                ", resident %s" % " ".join("%.1f->%.1f MB" % (f / 1024, l / 1024) for f, l in growth)
                if growth else ""), flush=True)

    lines = ["| round | program | runs | machine time (random runs up to their last key) | wall time | peak resident | "
             "resident 1 min -> end | slowest end after the last key |",
             "|---|---|---:|---:|---:|---:|---|---|"]
    for round_name, program, runs, active, machine, wall, peak, worst, growth in table:
        lines.append("| %s | %s | %d | %.0f s (%.0f s) | %.1f s | %.1f MB | %s | %s |" % (
            round_name, program, runs, machine / 1000, active / 1000, wall / 1000, peak / 1024,
            ", ".join("%.1f -> %.1f MB" % (f / 1024, l / 1024) for f, l in growth) or "-",
            "%.1f s (bound %.0f s)" % (worst[0] / 1000, worst[1] / 1000) if worst else "-"))
    summary = "\n".join(lines)
    print(summary)
    if opts.report:
        with open(opts.report, "w") as f:
            f.write("seed %d\n\n%s\n" % (opts.seed, summary))
    if failed:
        print("soak: %d of the runs failed (seed %d)" % (len(failed), opts.seed))
        return 1
    print("soak: no failures (seed %d)" % opts.seed)
    return 0


if __name__ == "__main__":
    sys.exit(main())
