// The show runner's shared functions: failure reports, the fatal stop,
// video modes and the common clean-up, the standard palette, and the random
// numbers every show draws from.
#pragma once

#include <cstdint>

#include "config/config.h"

/// The DAC of the freshly set menu mode, read once at start-up.
extern uint8_t savedStdPalette[768];

/// Reports a non-fatal problem on the 640x480 screen, waits for a key and
/// returns to a blank menu screen. Returns 0; the caller decides what follows.
int errorMsg(const char* msg);
/// The fatal stop: fade, text mode, the abort line, exit code 1.
[[noreturn]] void abortprogram();
/// Sets a video mode or stops with its messages; chooses the text font. Returns 0.
int modeselector(int16_t mode);
/// The common ending of every show, the menu and errorMsg: fade out, blank
/// 640x480 screen, fade back in. Returns 0.
int cleanAndFade();
int saveStdPal();
int restoreStdPal();

/// 0 to n - 1 for n > 0 (0 for n = 0), from the standard generator.
int16_t random(int16_t n);
/// Seeds the standard generator from the clock's seconds.
void randomize();

/// The main menu: returns the chosen letter in upper case, or 13 to end.
int16_t mainmenu();
