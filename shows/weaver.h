// Weaver (letter W): trails woven over the screen. Pattern 1 sweeps styled
// lines whose ends run along the screen edges; patterns 2, 3 and 4 bounce
// plotters that stamp a character or a 33 x 33 picture at every step: one
// over the whole screen, four over the whole screen, one in each quarter.
// Nothing is erased and the colour advances one index per step. A weave is
// one run of one pattern, its length set in screen widths; the plot points
// and their velocities carry from weave to weave.
#pragma once

#include <cstdint>

/// Runs the show until a key or the left button; returns 0.
int weaver();

namespace weave {

/// The plot characters by index (codes of the PC character set); the
/// patterns choose from 1..14.
inline constexpr int kCharacters = 15;
extern const uint8_t kPlotCharacters[kCharacters];

/// Cell of each plot character: character width + 1 by character height.
/// Pattern 3 in picture mode makes cell 1 33 x 33 for its weave.
extern int16_t cellWidth[kCharacters], cellHeight[kCharacters];
extern int16_t xmax, ymax, cx, cy;
/// The palette generator in force.
extern int16_t palette;
/// Weaves of all patterns together: 1 after the first, back to 1 after 32768000.
extern int32_t weaves;
/// The four plot points P1..P4 (index 0..3) with velocities and speeds.
extern int16_t X[4], Y[4], vX[4], vY[4], spX[4], spY[4];
/// Pattern 2's single plotter direction.
extern int16_t dx, dy;
/// Pattern 4's margins.
extern int16_t mX[4], mY[4];

/// The show's start: mode, cell sizes, seed, geometry, colour, palette.
void begin();
/// A pass's random choice: the pattern switches and pattern 3's layout.
void chooseWeaves();
/// Steps in a weave of patterns 2 to 4 (pattern 1 runs a quarter of them).
int32_t duration();
/// One weave each. False when input stopped it, and the show is to end.
bool pattern1();
bool pattern2();
bool pattern3();
bool pattern4();

}  // namespace weave
