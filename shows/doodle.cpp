/*
 * Runs the Doodle show, a mouse painting screen with a tool bar of 14 cells in two columns at the
 * left, colour swatches along the bottom and readouts for the pointer position and the tool size.
 * doodle resets the shared state and draws the bar and swatches, then drawingLoop passes each left
 * press to leftPress, which picks a tool, changes the size or calls drawTool. Pressing Start shows
 * the picture with a fixed or cycling palette, and endShow follows either way. The setrec values
 * for palettes, size, colour and stamp file are clamped before use.
 */
#include "shows/doodle.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "config/config.h"
#include "draw/sv.h"
#include "runner/runner.h"
#include "toolkit/byteimages.h"
#include "toolkit/palettes.h"
#include "toolkit/patterns.h"
#include "toolkit/showframe.h"

// Colour of the bar's frame, its icons and the number readouts; toolHilite marks the selected
// tool's icon.
int16_t toolCol = 15;
int16_t toolHilite = 10;

namespace doodleShow {

// The selected tool, 1 to 14, or 0 after a press in the bar that lands on no cell.
int16_t tool = 1;
int16_t toolSize = 1;
// Last position printed; -1 makes the first real position differ, so it is always printed.
int16_t shownX = -1, shownY = -1;
int16_t lastCode = 0;
// Palette passed to switchPalettes and replaced by what it returns.
int16_t displayPalette = 9;

namespace {

constexpr int kBarRight = 50, kBarBottom = 438;
constexpr int kSizeX = 30, kSizeY = 391;
constexpr int kCoordX = 24, kCoordXY = 296, kCoordYY = 317;

uint16_t colourWord(int16_t c) { return static_cast<uint16_t>(c); }

// Tools fill the bar row by row, two per row: for t = 6, the row is 2 and the column is 1, so x1 =
// kCellWidth and y1 = 2 * kCellHeight.
void cellBox(int16_t t, int& x1, int& y1, int& x2, int& y2) {
    const int row = (t - 1) / 2, column = (t - 1) % 2;
    x1 = column * kCellWidth;
    y1 = row * kCellHeight;
    x2 = x1 + kCellWidth;
    y2 = y1 + kCellHeight;
}

// Rows 5, 7 and 8 span the whole bar: their divider is erased.
void eraseDivider(int row) {
    // The line stops one pixel short of each horizontal divider so that those stay drawn.
    SV_line(kCellWidth, static_cast<int16_t>(row * kCellHeight + 1), kCellWidth,
            static_cast<int16_t>(row * kCellHeight + kCellHeight - 1), 0);
}

void drawIcon(int16_t t, uint16_t c) {
    switch (t) {
        case 1:
            SV_circle(13, 19, 10, c);
            break;
        case 2:
            SV_fillcircle(38, 19, 9, c);
            break;
        case 3:
            SV_rectangle(5, 53, 20, 73, c);
            break;
        case 4:
            SV_fillrect(30, 53, 45, 73, c);
            break;
        case 5:
            SV_line(5, 120, 20, 90, c);
            break;
        case 6:
            // Line style goes back to 0 after each styled icon so later lines are solid.
            SV_setlinestyle(2);
            SV_line(30, 120, 45, 90, c);
            SV_setlinestyle(0);
            break;
        case 7:
            // Draws 4-pixel blocks every 7 pixels across and 6 down, stopping before a block would
            // cross the cell's right edge or y = 165.
            for (int u = 3; u + 3 < kCellWidth; u += 7)
                for (int v = 133; v + 3 < 165; v += 6)
                    SV_fillrect(static_cast<int16_t>(u), static_cast<int16_t>(v), static_cast<int16_t>(u + 3),
                                static_cast<int16_t>(v + 3), c);
            break;
        case 8:
            // The cell is cleared first because the 50 dots are placed at random on each redraw.
            SV_fillrect(26, 127, 49, 167, 0);
            for (int n = 0; n < 50; ++n) {
                const int16_t px = static_cast<int16_t>(26 + random(24));
                const int16_t py = static_cast<int16_t>(127 + random(40));
                SV_writepixel(px, py, c);
            }
            break;
        case 9:
            SV_setcolor(c);
            drawHexagon(10, 189, static_cast<int16_t>(c), 11, 2, 0);
            break;
        case 10:
            SV_setlinestyle(1);
            SV_rectangle(30, 176, 45, 202, c);
            SV_setlinestyle(0);
            break;
        case 11:
            SV_fillrect(1, 211, 49, 251, 0);
            putPattern1(9, 215, 2);
            break;
        case 13:
            SV_putstringxy("a", 1, 255, c);
            SV_putstringxy("b", 9, 264, c);
            SV_putstringxy("c", 17, 273, c);
            break;
        case 14:
            // An eraser block seen from above at a slant.
            SV_line(30, 282, 38, 266, c);
            SV_line(38, 266, 46, 266, c);
            SV_line(46, 266, 38, 282, c);
            SV_line(38, 282, 30, 282, c);
            SV_line(34, 274, 42, 274, c);
            break;
        default:
            break;
    }
}

// Remembering the printed position lets drawingLoop reprint only when the pointer moves.
void printCoords(int x, int y) {
    printNumber(x, kCoordX, kCoordXY, kCoordX);
    printNumber(y, kCoordX, kCoordYY, kCoordX);
    shownX = static_cast<int16_t>(x);
    shownY = static_cast<int16_t>(y);
}

void printSize() { printNumber(toolSize, kSizeX, kSizeY, kSizeX - 4); }

int16_t bounded(int16_t value, int16_t low, int16_t high) { return std::clamp(value, low, high); }

// The stamp file a stamp tool loads: doodleByteImage 1..3, else one of the
// three at random.
const char* stampFile() {
    // doodleByteImage 1 to 3 picks that file; 0 or anything above 3 picks one at random on each
    // call.
    static const char* const kFiles[3] = {"byte1.bif", "planets.bif", "weavepat.bif"};
    const int16_t choice = setrec.doodleByteImage;
    if (choice >= 1 && choice <= 3) return kFiles[choice - 1];
    return kFiles[random(3)];
}

// Loads a new stamp while the picture is on screen. A file that cannot be
// read is reported on a cleared screen, so the picture is kept aside and put
// back afterwards.
void reloadStamp() {
    // Sized at one byte per screen pixel: 307200 bytes at 640x480.
    std::vector<uint8_t> picture(static_cast<size_t>(SV_xres()) * static_cast<size_t>(SV_yres()));
    hidemouse();
    SV_getimage(picture.data(), 0, 0, static_cast<int16_t>(SV_xres()), static_cast<int16_t>(SV_yres()));
    getBytePatterns(stampFile());
    SV_putimage(picture.data(), 0, 0, static_cast<int16_t>(SV_xres()), static_cast<int16_t>(SV_yres()), 1);
    showmouse();
}

// Holds the size button while the left button is down, one step every
// 100 ms.
void holdSizeButton(int step) {
    // The size stays within 1 to 99: holding down from 1 drops it to 0, which ends the loop, and
    // it is set back to 1.
    if (step > 0) {
        while (mousebuttonreleased(0) == 0 && toolSize < 99) {
            ++toolSize;
            printSize();
            pc::delay(100);
        }
        return;
    }
    while (mousebuttonreleased(0) == 0 && toolSize > 0) {
        --toolSize;
        printSize();
        pc::delay(100);
    }
    if (toolSize == 0) {
        toolSize = 1;
        printSize();
    }
}

void setColour(int16_t c) {
    colsetting = c;
    // The pointer takes the drawing colour so the user can see it.
    mouseColor = static_cast<uint16_t>(c);
}

// A left press: the tool bar, the swatches or the drawing area. True when
// "Start" was pressed.
bool leftPress(int x, int y) {
    // The bar covers x below 50 and y from 1 to 434; cells lie above y = 294, with the Start and
    // size buttons below them.
    if (x < kBarRight && y > 0 && y < 435) {
        if (y < 294) {
            tool = toolAt(x, y);
            // Stamp tools 11 and 12 load their file again on each pick, so a random choice can
            // change.
            if (tool == 11 || tool == 12) reloadStamp();
            drawToolBar(tool);
        } else if (mouseinbox(kStartBox[0], kStartBox[1], kStartBox[2], kStartBox[3], x, y) != 0) {
            return true;
        } else if (mouseinbox(kUpBox[0], kUpBox[1], kUpBox[2], kUpBox[3], x, y) != 0) {
            holdSizeButton(+1);
        } else if (mouseinbox(kDownBox[0], kDownBox[1], kDownBox[2], kDownBox[3], x, y) != 0) {
            holdSizeButton(-1);
        }
    } else if (y > 438 && x < 619) {
        setColour(swatchAt(x, y));
        // Hiding and showing the pointer redraws it in the new colour.
        hidemouse();
        showmouse();
    } else {
        drawTool(tool, static_cast<int16_t>(x), static_cast<int16_t>(y), toolSize, colsetting);
        showMouseCoords();
    }
    return false;
}

// The drawing screen's input loop. True when "Start" ended it, false for
// Esc or Enter.
bool drawingLoop() {
    for (;;) {
        int x = 0, y = 0;
        // Esc and Enter end drawing without showing the picture; code 0 carries no position, so
        // the pointer is read directly.
        lastCode = static_cast<int16_t>(getinput(x, y));
        if (lastCode == 27 || lastCode == 13) return false;
        if (lastCode == 0) getmousecoords(x, y);
        if (x != shownX || y != shownY) printCoords(x, y);
        if (lastCode == 3) {
            // Steps the colour one higher; once colsetting has reached 256 the next step gives 0.
            setColour(colsetting >= 256 ? int16_t{0} : static_cast<int16_t>(mouseColor + 1));
            hidemouse();
            showmouse();
        } else if (lastCode == 1 && leftPress(x, y)) {
            return true;
        }
    }
}

// The finished picture in the centre of a black screen, until a key (or,
// with switching palettes, a left click).
void displayPicture() {
    hidemouse();
    // The bar and the swatch strip are blanked, the drawn area is moved, and the top rows 0 to 19
    // and the columns from 611 are blanked.
    SV_fillrect(0, 0, kBarRight, kBarBottom, 0);
    SV_fillrect(0, 439, static_cast<int16_t>(SV_xmax()), 479, 0);
    SV_moveimage(56, 0, 28, 20, 583, 439);
    SV_fillrect(0, 0, static_cast<int16_t>(SV_xmax()), 19, 0);
    SV_fillrect(611, 20, 639, 479, 0);

    // Palettes 1 to 9 stay fixed until a key; 0 cycles palettes with the set delay until a key or
    // a left click, which is kept in act.
    const int16_t fixed = bounded(setrec.doodleDisplayPalette, 0, 9);
    if (fixed > 0) {
        startPalette(fixed, 0);
        // Each poll of the keyboard waits a tick of the machine clock.
        while (!pc::kbhit()) continue;
        return;
    }
    const int16_t delay = bounded(setrec.doodlePaletteDelay, 0, 32000);
    displayPalette = 9;
    for (;;) {
        displayPalette = switchPalettes(displayPalette, delay);
        act = static_cast<int16_t>(mousebuttonpressed(0));
        if (pc::kbhit() || act != 0) return;
    }
}

}  // namespace

int16_t toolAt(int x, int y) {
    // Returns the first of cells 1 to 14 whose box holds the point, else 0.
    for (int16_t t = 1; t <= 14; ++t) {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        cellBox(t, x1, y1, x2, y2);
        if (mouseinbox(x1, y1, x2, y2, x, y) != 0) return t;
    }
    return 0;
}

int16_t swatchAt(int x, int y) {
    for (int16_t n = 0; n < kSwatchCount; ++n) {
        // Swatch n sits at column n % kSwatchColumns and row n / kSwatchColumns; a point on none
        // gives kSwatchCount.
        const int sx = (n % kSwatchColumns) * kSwatchSide, sy = kSwatchTop + (n / kSwatchColumns) * kSwatchSide;
        if (mouseinbox(sx, sy, sx + kSwatchSide - 1, sy + kSwatchSide - 1, x, y) != 0) return n;
    }
    return kSwatchCount;
}

void printNumber(int value, int16_t x, int16_t y, int16_t blankX) {
    char text[8];
    std::snprintf(text, sizeof text, "%d", value);
    hidemouse();
    SV_movetoxy(blankX, y);
    // Three character cells are blanked from blankX first so that a shorter number leaves no old
    // digits.
    SV_clearstring(3, 0);
    SV_putstringxy(text, x, y, colourWord(toolCol));
    showmouse();
}

}  // namespace doodleShow

int drawToolBar(int16_t selected) {
    using namespace doodleShow;
    // Icon 9 sets the current drawing colour, so colsetting is saved here and set again at the
    // end.
    const int16_t keptColour = colsetting;
    const uint16_t frame = colourWord(toolCol);
    hidemouse();
    SV_setlinewidth(1);
    SV_setlinemode(0);
    SV_setlinestyle(0);
    SV_rectangle(0, 0, kBarRight, kBarBottom, frame);
    for (int row = 1; row <= 10; ++row)
        SV_line(0, static_cast<int16_t>(row * kCellHeight), kBarRight, static_cast<int16_t>(row * kCellHeight), frame);
    SV_line(kCellWidth, 0, kCellWidth, 10 * kCellHeight, frame);
    // The vertical divider is erased in rows 5, 7 and 8, whose single icons span both columns.
    for (int row : {5, 7, 8}) eraseDivider(row);

    for (int16_t t = 1; t <= 14; ++t) drawIcon(t, colourWord(t == selected ? toolHilite : toolCol));

    SV_putstringxy("x", 6, 295, frame);
    SV_putstringxy("y", 6, 316, frame);
    SV_putstringxy("Start", 6, 349, frame);
    const char up[2] = {30, 0}, down[2] = {31, 0};
    SV_putstringxy(up, 9, 382, frame);
    SV_putstringxy(down, 9, 402, frame);
    SV_line(0, 399, kCellWidth, 399, frame);
    SV_putstringxy("Size", 9, 423, frame);

    colsetting = keptColour;
    SV_setcolor(static_cast<uint16_t>(colsetting));
    showmouse();
    return 0;
}

int showMouseCoords() {
    using namespace doodleShow;
    updatemouse();
    int x = 0, y = 0;
    getmousecoords(x, y);
    printCoords(x, y);
    return 0;
}

int doodle() {
    using namespace doodleShow;
    // With no mouse, an error is reported and the function returns before endShow.
    modeselector(0x101);
    act = 0;
    const int16_t drawPalette = bounded(setrec.doodleDrawPalette, 0, 9);
    if (drawPalette == 0)
        restoreStdPal();
    else
        startPalette(drawPalette, 0);

    if (initmouse() == 0) {
        errorMsg("No Microsoft compatible Mouse installed! Can't run Doodle!");
        return 0;
    }
    // Loads the starting stamps: doodleByteImage 1 or 2 picks its file, and any other value picks
    // weavepat.bif.
    getBytePatterns(setrec.doodleByteImage == 1   ? "byte1.bif"
                    : setrec.doodleByteImage == 2 ? "planets.bif"
                                                  : "weavepat.bif");

    tool = 1;
    toolSize = bounded(setrec.doodleDrawSize, 1, 99);
    shownX = shownY = -1;
    lastCode = 0;
    displayPalette = 9;

    colsetting = 0;
    hidemouse();
    drawToolBar(1);
    for (int n = 0; n < kSwatchCount; ++n) {
        // Swatch n is filled with colour n, with colsetting as the counter; setColour then sets
        // the chosen drawing colour.
        const int16_t sx = static_cast<int16_t>((n % kSwatchColumns) * kSwatchSide);
        const int16_t sy = static_cast<int16_t>(kSwatchTop + (n / kSwatchColumns) * kSwatchSide);
        SV_fillrect(sx, sy, static_cast<int16_t>(sx + kSwatchSide - 1), static_cast<int16_t>(sy + kSwatchSide - 1),
                    static_cast<uint16_t>(colsetting));
        ++colsetting;
    }
    setColour(bounded(setrec.doodleDrawColor, 0, 255));
    printSize();
    showmouse();

    // endShow runs whether Start or a key ended drawing.
    if (drawingLoop()) displayPicture();
    hidemouse();
    endShow();
    return 0;
}
