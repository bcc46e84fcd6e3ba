// Doodle (letter D): a small mouse-driven paint program in 640x480. A tool
// bar of fourteen drawing tools on the left, 248 colour swatches along the
// bottom, the drawing area in between. "Start" clears the bar and the
// swatches away, moves the picture to the centre of the screen and shows it
// with a fixed palette or with switching palettes until a key.
#pragma once

#include <cstdint>

/// Runs the show; returns 0. Without a mouse it says so and returns.
int doodle();
/// Draws the whole tool bar with tool `selected` highlighted; the cursor is
/// hidden meanwhile, colsetting and the current colour are kept.
int drawToolBar(int16_t selected);
/// Moves the cursor, then prints its x at (24, 296) and y at (24, 317).
int showMouseCoords();
/// Runs drawing tool 1..14 for a left press at (x, y) with the tool size
/// (1..99) and colour (0..256). Returns 0.
int drawTool(int16_t tool, int16_t x, int16_t y, int16_t size, int16_t colour);

/// Colour of the tool bar's frames, icons and texts.
extern int16_t toolCol;
/// Colour of the selected tool's icon.
extern int16_t toolHilite;

namespace doodleShow {

/// The tool bar's cells: two columns of 25 x 42 pixels.
inline constexpr int kCellWidth = 25, kCellHeight = 42;
/// Swatches: 4 rows of 62 squares of 10 x 10 pixels from y 439.
inline constexpr int kSwatchTop = 439, kSwatchSide = 10, kSwatchColumns = 62, kSwatchCount = 248;

// The boxes of the tool bar's buttons (corners included).
inline constexpr int kStartBox[4] = {0, 336, 50, 377};
inline constexpr int kUpBox[4] = {0, 378, 25, 398};
inline constexpr int kDownBox[4] = {0, 399, 25, 419};

/// The show's state: the current tool (from 1), the tool size, the last
/// position shown in the coordinate fields, the last input code, and the
/// palette number while switching.
extern int16_t tool;
extern int16_t toolSize;
extern int16_t shownX, shownY;
extern int16_t lastCode;
extern int16_t displayPalette;

/// The tool whose cell holds (x, y): the first in row-major order, boxes
/// inclusive; 0 for none.
int16_t toolAt(int x, int y);
/// The swatch that holds (x, y), row-major 0..247; 248 for none.
int16_t swatchAt(int x, int y);
/// Prints a number in toolCol at (x, y), the field blanked 3 characters
/// wide from (blankX, y) first.
void printNumber(int value, int16_t x, int16_t y, int16_t blankX);

/// How long one flash of a drag preview stays on screen, in milliseconds:
/// long enough to be seen on every frame the display shows, and a pause
/// that keeps a held drag from spinning the processor.
inline constexpr unsigned kFlashMs = 20;

}  // namespace doodleShow
