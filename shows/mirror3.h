// Doverovi VUD (letter M): four-fold mirrored figures. Four corner points,
// mirrored about the screen's centre lines, travel in depth steps towards
// four mirrored target points; every step draws lines, rectangles or
// circles between the current start and target corners in the next colour.
// Three mirrors (motion schemes) sweep the corners back and forth with
// their own sign patterns; each figure starts where the last one ended.
#pragma once

#include <cstdint>

/// Runs the show until a key or the left button; returns 0.
int mirror3();

namespace mirror {

/// The largest depth the arrays hold.
inline constexpr int kMaxDepth = 80;

// The figure's start corners and target corners, mirrored about
// (g, h) = (xmax / 2 - 1, ymax / 2 - 1): corner 1 upper left, 2 its image
// to the right, 3 below, 4 in both axes.
extern int16_t x1, x2, x3, x4, y1, y2, y3, y4;
extern int16_t xx1, xx2, xx3, xx4, yy1, yy2, yy3, yy4;
// The sixteen running positions, moved by one step size per step.
extern int16_t x1Adder, x2Adder, x3Adder, x4Adder, y1Adder, y2Adder, y3Adder, y4Adder;
extern int16_t xx1Adder, xx2Adder, xx3Adder, xx4Adder, yy1Adder, yy2Adder, yy3Adder, yy4Adder;
// Start minus target of corner 1, and the step sizes (all four equal).
extern int16_t x1Delta, y1Delta;
extern int16_t x1Div, x2Div, x3Div, x4Div, y1Div, y2Div, y3Div, y4Div;
// The clamped positions of each step of the running sweep.
extern int16_t ax1[kMaxDepth], ax2[kMaxDepth], ax3[kMaxDepth], ax4[kMaxDepth];
extern int16_t ay1[kMaxDepth], ay2[kMaxDepth], ay3[kMaxDepth], ay4[kMaxDepth];
extern int16_t axx1[kMaxDepth], axx2[kMaxDepth], axx3[kMaxDepth], axx4[kMaxDepth];
extern int16_t ayy1[kMaxDepth], ayy2[kMaxDepth], ayy3[kMaxDepth], ayy4[kMaxDepth];
/// The step of the running sweep.
extern int16_t i;
/// 1 when the figure is (or may be) drawn with circles: a wider margin.
extern int16_t ranFlag;

/// The depth the show works with: mirrorDepth kept within 1..80, so that
/// it indexes the arrays and divides safely whatever the settings hold.
int16_t depth();

/// Entry i of the sixteen arrays from the running positions plus the step
/// sizes, clamped to the screen (with a margin of 2 x depth + 1 for
/// circles). Returns 0.
int incrementarrays(int16_t i);
/// Each waits mirrorDelay, advances colsetting (1..255) and draws step i
/// by the four pattern switches. Return 0.
int drawlines(int16_t i);
int drawboxes(int16_t i);
int drawcircles(int16_t i);
/// Puts the running positions back to the start and target corners.
int resetadders();
int16_t abs(int16_t n);

/// Draws the figure's corners: the first figure of a run starts at a random
/// corner, later ones where the last one's targets were; the target is
/// drawn until both axes lie more than depth / 2 from the start and a step
/// size is not 0. Sets the mirrored corners, the running positions, the
/// deltas and the step sizes.
void newFigure(bool firstFigure);

}  // namespace mirror
