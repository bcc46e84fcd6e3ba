// The frame every show follows: the shared drawing colour and mouse result,
// the input poll between plotting stages, the counters that wrap, the
// password gate in the show runner's colours and the common ending.
#pragma once

#include <cstdint>

/// The current drawing colour index shared by the shows, the pattern
/// primitives and the screen clears.
extern int16_t colsetting;
/// The result of the last mouse-button poll of a show.
extern int16_t act;

/// Fades out, clears to colour 0 and fades back in; mode and streams stay.
/// Returns 0.
int fadeAndClear();
/// A screen border of the given width in a random colour 1..250; the line
/// width is 1 again afterwards. Returns 0.
int drawScrnBord(int16_t width);

/// One poll of a show's loop: the left button (kept in act), then the
/// keyboard. True when either asks the show to end.
bool showInterrupted();
/// A show's screen mode setting when it is one of the five modes the shows
/// run in (0x13, 0x100, 0x101, 0x103, 0x105), else 0x101.
int16_t showScreenMode(int16_t mode);
/// A random choice among 1..n that is never the previous one: random(n) + 1
/// drawn again until it differs.
int16_t randomPickOtherThan(int16_t n, int16_t previous);
/// Adds one to a show's loop counter; at 32000 it starts again at 0.
void advanceShowCounter(int16_t& counter);

/// The password gate as the shows use it: the box in the current drawing
/// colour on black, asking until the right password is typed.
void passWordCheck();
/// The end of every show: discards waiting keys, passes the password gate
/// and returns to the blank menu screen. Returns 0.
int endShow();
