#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into corpus/NAME/: files the
asset tool made (from the program directory given as the argument) wrapped
in each target's input format, and hand-made edge cases. Run it again after
the asset tool's files change; the seeds are kept in the tree."""
import os
import struct
import sys

here = os.path.dirname(os.path.abspath(__file__))
dist = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "build", "dist")


def read(name):
    with open(os.path.join(dist, name), "rb") as f:
        return f.read()


def parts(*chunks):
    """All but the last chunk prefixed with its 16-bit little-endian length."""
    out = b""
    for c in chunks[:-1]:
        out += struct.pack("<H", len(c)) + c
    return out + chunks[-1]


def words(*ws):
    return b"\n".join(w.encode("latin-1") for w in ws)


def write(target, name, data):
    d = os.path.join(here, "corpus", target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


cfg_a, cfg_b = read("VM4A.CFG"), read("VM4B.CFG")
all_words = lambda v: struct.pack("<104h", *([v] * 104))
b_filled = b"A" * 269  # no terminator anywhere
configs = {
    "shipped": (cfg_a, cfg_b),
    "empty": (b"", b""),
    "short": (cfg_a[:11], cfg_b[:20]),
    "long": (cfg_a + b"\x01" * 40, cfg_b + b"\x02" * 40),
    "zeros": (all_words(0), bytes(269)),
    "minus_one": (all_words(-1), b"\xff" * 269),
    "max": (all_words(32767), b_filled),
    "min": (all_words(-32768), b_filled),
}
for name, (a, b) in configs.items():
    write("config_shows", name, parts(a, b))
    write("config_settings", name, parts(b"\x00", a, b))
for i, letter in enumerate("MSNPDEWITRGHA"):
    write("config_settings", "shipped_" + letter, parts(bytes([i]), cfg_a, cfg_b))
    write("config_settings", "max_" + letter, parts(bytes([i]), all_words(32767), b_filled))

for name in ("byte1.bif", "planets.bif", "weavepat.bif", "ndbytes.bif"):
    write("byte_images", name, read(name))
write("byte_images", "empty", b"")
write("byte_images", "one_byte", b"\x07")
write("byte_images", "short_picture", bytes(range(256)) * 4 + bytes(64))
write("byte_images", "picture_and_a_byte", b"\xff" * 1090)
write("byte_images", "two_pictures", b"\x01" * 1089 + b"\xfe" * 1089)

logo, menu = read("VM4LOGO.LGO"), read("VM4MENU.LGO")
write("menu_pictures", "shipped", parts(logo, menu))
write("menu_pictures", "empty", parts(b"", b""))
write("menu_pictures", "header_only", parts(logo[:128], menu[:128]))
write("menu_pictures", "no_marker", parts(logo[:-769] + b"\x00" + logo[-768:], menu[:2000]))
write("menu_pictures", "long_runs", parts(logo[:128] + b"\xff\x05" * 40 + b"\x0c" + bytes(768), b"\xc0" * 300))
write("menu_pictures", "palette_only", parts(b"\x0c" + bytes(range(256)) * 3, menu[:200]))

songs = ["CANON.SYP", "ELISE.SYP", "GREENSL.SYP", "ODETOJOY.SYP"]
cmds = lambda *c: b"".join(struct.pack("<BBh", *x) for x in c)
mixed = cmds((40, 4, 120), (20, 3, 0), (30, 7, 200), (10, 2, 0), (50, 0, 255), (60, 1, 0), (5, 0, 0x0101))
for s in songs:
    write("song", s, parts(b"", read(s)))
    write("song", s + ".commands", parts(mixed, read(s)))
header = b"TQZ" + bytes(81)
table = lambda entries: b"".join(struct.pack("<HHh", *e) for e in entries).ljust(36, b"\x00")
write("song", "header_only", parts(b"", header))
write("song", "magic_only", parts(b"", b"TQZ"))
write("song", "offset_outside", parts(b"", header + table([(60000, 0, 100), (36, 1, 50)]) + b"\x3c\x00\x04\x02"))
write("song", "no_end_marker", parts(cmds((0, 6, 0)), header + table([(36, 0, 100)]) + b"\x3c\x00\x01" * 20))
write("song", "loud_chords", parts(cmds((1, 4, -1), (1, 4, 32767)), header + table([(36, 9, 32767)]) +
                                    b"\x3c\x40\x43\x48\x00\xff\x02"))

scripts = {
    "readme": "100  key Enter\n150  key Ctrl+C\n200  type hello world\n300  move 320 240\n310  press left\n"
              "320  release left\n400  click 160 164\n450 click 10 10 right\n500  shot menu.png\n900  end\n",
    "keys": "# every key name\n" + "".join("%d key %s\n" % (10 * i, k) for i, k in enumerate(
        "Enter Esc Backspace Tab Space F1 F12 Up Down Left Right Home End PgUp PgDn Ins Del Ctrl+A Ctrl+Z a".split())),
    "full_buffer": "0 type " + "x" * 200 + "\n1 end\n",
    "same_time": "5 key a\n5 key b\n5 end\n",
    "far_future": "18446744073709551615 key a\n",
    "empty": "",
}
for name, text in scripts.items():
    write("input_script", name, text.encode())

profiles = {
    "defaults": "cpu=386 dos=6.22 vga=yes vesa=yes mouse=yes modes=100,101,103,105 vram=1024 granularity=64 "
                "windows=same sb=220 audio=none refresh=60 time=1994-06-01T21:30:00 clock=virtual",
    "old": "cpu=88 dos=3.3 vga=no vesa=no mouse=no sb=none",
    "small_card": "vram=256 granularity=4 windows=split modes=100 refresh=70",
    "many_modes": "modes=" + ",".join("%x" % m for m in range(0x100, 0x120)),
    "cpus": "cpu=v20 cpu=v30 cpu=186 cpu=188 cpu=286 cpu=486 cpu=586 cpu=686",
    "time": "time=2000-02-29T23:59:59 time=1970-01-01",
}
for name, text in profiles.items():
    write("machine_profile", name, text.encode())

for name, text in {"sb16": "A220 I5 D1 H5 P330 T6", "sbpro": "A240 I7 D3 T4", "lower": "a220 i5 d1 t3",
                   "bad_port": "A2G0 I5 D1", "missing": "I5 D1", "long": "A22222222222 I99999999999 D1",
                   "empty": ""}.items():
    write("blaster", name, text.encode())

write("sound_cfg", "sb", struct.pack("<4H", 0x220, 5, 1, 1))
write("sound_cfg", "none", bytes(8))
write("sound_cfg", "short", b"\x20\x02\x05")
write("sound_cfg", "high_port", struct.pack("<4H", 0xFFF8, 15, 7, 6))
write("sound_cfg", "empty", b"")

melodrix = {
    "help": ["/?"], "song": ["CANON", "/V:200", "/R"], "quit": ["/Q"], "finish": ["/F"],
    "buffer": ["x.syp", "/B:65535", "/A", "/M"], "setup": ["/S:A220", "I5", "D1", "/R", "song"],
    "host": ["--display=headless", "--clock=virtual", "--cpu=486", "/Q"], "empty": [""],
}
for name, ws in melodrix.items():
    write("cmdline_melodrix", name, words(*ws))
for prog, letters in (("cmdline_velmora4", "MSNPDEWITRGHAX"), ("cmdline_vm4menus", "MSNPDEWITRGHA")):
    for l in letters:
        write(prog, "letter_" + l, words(l))
    write(prog, "lower", words("m"))
    write(prog, "two_words", words("M", "S"))
    write(prog, "host", words("--machine=cpu=486 vram=512", "--stretch", "--display=headless", "M"))
    write(prog, "bad_host", words("--vram=3", "M"))
    write(prog, "empty_word", words(""))
    write(prog, "high_byte", b"\xe9")
