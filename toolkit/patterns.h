// Pattern primitives: parameterised figures drawn around the screen's centre
// or mirrored into its four quadrants, advancing the shared colour
// (colsetting) as they draw so that strokes shade into each other under a
// smooth palette. A type or form of 0 picks one at random. The pauses after
// each step are setrec.menagerieDelay milliseconds, made when above 0.
#pragma once

#include <cstdint>

/// Type 1 scattered pixels; 2 small framed boxes; 3 bundles of concentric
/// circles; 4 small circles. Returns 0.
int pixelPat1(int16_t type);
/// XOR line webs from the centre (1) or from the corners (2), corner
/// brackets (3), growing mirrored rectangles (4). Ends in replace mode with
/// solid lines. Returns 0.
int squarePat1(int16_t type);
/// Rings of count circles around (xc, yc) from radius r + count down, with
/// groups of four smaller circles by type 1..6; the centre is moved (or, at
/// the bottom, the radius shrunk) so that the figure fits. Returns 0.
int circlePat1(int16_t xc, int16_t yc, int16_t r, int16_t count, int16_t colour, int16_t delay, int16_t type);
/// Fans of ellipses around (xc, yc), flattened by slice (0..9 tenths of the
/// width). Ends early when a key is waiting. Returns 0.
int drawSliceEllipse(int16_t xc, int16_t yc, int16_t slice, int16_t groups, int16_t count, int16_t colour);
/// Nested hexagons growing by step up to size; the first in the current
/// SV_ colour, the next ones in colour advancing. Size 0 draws nothing.
/// Returns 0.
int drawHexagon(int16_t xc, int16_t yc, int16_t colour, int16_t size, int16_t step, int16_t delay);
/// Line sweeps: fans (1, 2), crossing lines (3, 4), diamonds (5, 6); form 1
/// draws lines, form 2 rectangles, form 3 (fans) circles. Every point and
/// circle is kept on the screen. Ends with line width 1 in replace mode.
/// Returns 0.
int linePat1(int16_t type, int16_t form);
/// Stamps screendata_buffer at (x, y): placement 1 keeps it inside the
/// screen, 2 draws where asked (clipped at the edges), 0 or 3 and up picks
/// one of the two. Returns 0.
int putPattern1(int16_t x, int16_t y, int16_t placement);
