/*
 * Draws the menagerie show, one screen after another, until input ends it. Each screen is built
 * from four layers: a background, two foregrounds and a centrepiece. Each layer draws a configured
 * number of elements, each picked at random from its own switch, then the palette shifts and the
 * screen is cleared from time to time. All elements share colsetting as a running colour and move
 * it on in their own ways, while drawLayer steps it before each one. The elements use hx and hy
 * both as the screen centre and as the bound for random corners, so menagerie2 must set them from
 * the chosen mode before anything is drawn.
 */
#include "shows/menagerie2.h"

#include "config/config.h"
#include "draw/sv.h"
#include "runner/runner.h"
#include "toolkit/byteimages.h"
#include "toolkit/mathpat.h"
#include "toolkit/palettes.h"
#include "toolkit/patterns.h"
#include "toolkit/screenclear.h"
#include "toolkit/showframe.h"

namespace menagerie {

// Set by menagerie2 to half of SV_xmax and SV_ymax minus one; they are the centre for the
// centrepieces and the bound for random corners, and are zero until the show starts.
int16_t hx, hy;
// Screens drawn since the last clear; menagerie2 compares it with the configured clear rate.
int16_t screenCounter;
// The palette number handed to switchPalettes, which returns the one to use next.
int16_t currentPalette;

namespace {

// The screen and the delay as the elements take them.
int16_t xmax() { return static_cast<int16_t>(SV_xmax()); }
int16_t ymax() { return static_cast<int16_t>(SV_ymax()); }
// The plot delay; a damaged file's negative value waits nothing.
int16_t delayD() { return setrec.menagerieDelay > 0 ? setrec.menagerieDelay : 0; }

// colsetting+: the current colour, then one up (no wrap: the primitives
// keep their colours in range themselves).
int16_t takeColour() {
    const int16_t c = colsetting;
    colsetting = static_cast<int16_t>(colsetting + 1);
    return c;
}

// One up, 1 again from 254 up.
void advanceColour() { colsetting = colsetting >= 254 ? 1 : static_cast<int16_t>(colsetting + 1); }

// The corner of a mirrored set, drawn x first.
struct Corner {
    int16_t x, y;
};
// x is drawn from random(hx) and y from random(hy), half-screen bounds, so the mirrored copies
// fall toward the other quarters of the screen.
Corner randomCorner() {
    const int16_t x = random(hx);
    const int16_t y = random(hy);
    return {x, y};
}
// Reflects across the vertical centre line: with xmax 639, x 100 maps to 539; mirrorY does the
// same with ymax.
int16_t mirrorX(int16_t x) { return static_cast<int16_t>(xmax() - x); }
int16_t mirrorY(int16_t y) { return static_cast<int16_t>(ymax() - y); }

// Mirrored sets of hexagons: (x, y), (x', y), (x, y'), (x', y'); size
// random(sizes) + smallest, sets random(setRange) + fewestSets.
void hexagonSets(int16_t sizes, int16_t smallest, int16_t setRange, int16_t fewestSets) {
    // With hexagonSets(8, 5, 100, 30) the size is random(8) + 5 and there are random(100) + 30
    // sets; all four hexagons of every set share size and step, but each takes the next colour.
    const int16_t size = static_cast<int16_t>(random(sizes) + smallest);
    const int16_t step = static_cast<int16_t>(random(3) + 1);
    const int16_t sets = static_cast<int16_t>(random(setRange) + fewestSets);
    for (int n = 0; n < sets; ++n) {
        const Corner c = randomCorner();
        drawHexagon(c.x, c.y, takeColour(), size, step, delayD());
        drawHexagon(mirrorX(c.x), c.y, takeColour(), size, step, delayD());
        drawHexagon(c.x, mirrorY(c.y), takeColour(), size, step, delayD());
        drawHexagon(mirrorX(c.x), mirrorY(c.y), takeColour(), size, step, delayD());
    }
}

// Mirrored sets of circle clusters, each set of a random type:
// (x, y), (x, y'), (x', y), (x', y'); radius random(radii) + smallest,
// sets random(setRange) + fewestSets.
void circleSets(int16_t radii, int16_t smallest, int16_t setRange, int16_t fewestSets) {
    const int16_t r = static_cast<int16_t>(random(radii) + smallest);
    const int16_t count = static_cast<int16_t>(random(2) + 1);
    const int16_t sets = static_cast<int16_t>(random(setRange) + fewestSets);
    for (int n = 0; n < sets; ++n) {
        // The cluster type is chosen anew for each set, while radius and count hold for the whole
        // call.
        const int16_t type = static_cast<int16_t>(random(6) + 1);
        const Corner c = randomCorner();
        circlePat1(c.x, c.y, r, count, takeColour(), delayD(), type);
        circlePat1(c.x, mirrorY(c.y), r, count, takeColour(), delayD(), type);
        circlePat1(mirrorX(c.x), c.y, r, count, takeColour(), delayD(), type);
        circlePat1(mirrorX(c.x), mirrorY(c.y), r, count, takeColour(), delayD(), type);
    }
}

void borders() {
    // Widths run down from random(14) + 8 to 2, each border drawn in the next colour; the width is
    // reset to 1 afterwards because later elements draw with whatever width is left set.
    for (int16_t w = static_cast<int16_t>(random(14) + 8); w > 1; --w) {
        advanceColour();
        SV_setlinewidth(static_cast<uint16_t>(w));
        SV_screenborder(static_cast<uint16_t>(colsetting));
    }
    SV_setlinewidth(1);
}

// Stripes every gap pixels, the colour stepping by the gap.
void stripes(bool horizontal) {
    const int16_t gap = static_cast<int16_t>(random(8) + 2);
    const int16_t end = horizontal ? ymax() : xmax();
    for (int p = 0; p < end + 1 - gap; p += gap) {
        // Wrap example: gap 5 and colsetting 248 gives 253 (248 < 249); the next stripe finds 253
        // not below 249 and restarts at 1, so a stripe's colour never passes 253.
        colsetting = colsetting < 254 - gap ? static_cast<int16_t>(colsetting + gap) : int16_t{1};
        if (horizontal)
            SV_scanline(0, xmax(), static_cast<int16_t>(p), static_cast<uint16_t>(colsetting));
        else
            SV_line(static_cast<int16_t>(p), 0, static_cast<int16_t>(p), ymax(), static_cast<uint16_t>(colsetting));
    }
}

// The characters of the wall, by index.
constexpr char kWallCharacters[11] = {'\xB0', '\xB1', '\xB2', '\x01', '\x02', '\x0F',
                                      '+',    '\x04', '\x05', '\x03', '\xF7'};

void characterWall() {
    // The index parity picks the colouring: even indexes give each cell random(253) + 1, odd ones
    // the running colour; advanceColour runs for every cell either way.
    const int16_t c = random(11);
    const char text[2] = {kWallCharacters[c], 0};
    // Only whole character cells are filled; any partial cell at the right or bottom is left as it
    // was.
    const int rows = SV_yres() / SV_charht(), columns = SV_xres() / SV_charwidth();
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            advanceColour();
            const int colour = c % 2 == 0 ? random(253) + 1 : colsetting;
            SV_putstringxy(text, static_cast<int16_t>(column * SV_charwidth()), static_cast<int16_t>(row * SV_charht()),
                           static_cast<uint16_t>(colour));
        }
    }
}

// Mirrored sets of stamps: (x, y), (x, y'), (x', y), (x', y') with the
// stamp's size taken off the mirrored corner. `renew` loads a new picture
// every tenth set.
void stampSets(bool renew) {
    // Loaded before the first set so that putPattern1 has a picture; with renew, it is loaded
    // again at each n divisible by 10.
    getBytePatterns("byte1.bif");
    for (int16_t n = static_cast<int16_t>(random(30) + 30); n > 0; --n) {
        if (renew && n % 10 == 0) getBytePatterns("byte1.bif");
        const Corner c = randomCorner();
        // putPattern1 takes the stamp's top-left corner, so the mirrored corners also subtract
        // kStampSide; this puts each copy's far edge on the reflected point.
        const int16_t x2 = static_cast<int16_t>(xmax() - c.x - kStampSide);
        const int16_t y2 = static_cast<int16_t>(ymax() - c.y - kStampSide);
        putPattern1(c.x, c.y, 2);
        putPattern1(c.x, y2, 2);
        putPattern1(x2, c.y, 2);
        putPattern1(x2, y2, 2);
    }
}

// Exclusive-or fans from P and its mirror Q to every other pixel of the
// border. The colour runs on past 255; a line takes its low 8 bits.
void xorFans() {
    // P is drawn from random(hx / 2) and random(hy / 2); Q is its reflection through the centre.
    const int16_t px = random(static_cast<int16_t>(hx / 2));
    const int16_t py = random(static_cast<int16_t>(hy / 2));
    const int xm = xmax(), ym = ymax(), qx = xm - px, qy = ym - py;
    // Each call draws P's line and Q's line to the point-reflected end, keeping the two fans
    // symmetric about the centre; in the first loop P reaches (d, 0) and Q reaches (xm - d, ym).
    auto pair = [&](int ax, int ay, int bx, int by) {
        // colsetting 300 gives colour 44; colsetting then keeps climbing by one per pair, and the
        // next element's elementColourStep sees it at 244 or more and restarts it at 1.
        const uint16_t colour = static_cast<uint16_t>(colsetting) & 0xFF;
        SV_line(px, py, static_cast<int16_t>(ax), static_cast<int16_t>(ay), colour);
        SV_line(static_cast<int16_t>(qx), static_cast<int16_t>(qy), static_cast<int16_t>(bx), static_cast<int16_t>(by),
                colour);
        colsetting = static_cast<int16_t>(colsetting + 1);
    };
    // Line mode 1 combines each line with what is under it, so crossings change colour; mode 0 is
    // restored before other elements draw.
    SV_setlinemode(1);
    // The four loops walk the top, right, bottom and left edges in steps of 2.
    for (int d = 0; d < xm; d += 2) pair(d, 0, xm - d, ym);
    for (int d = 0; d < ym; d += 2) pair(xm, d, 0, ym - d);
    for (int d = xm, e = 0; d > 0; d -= 2, e += 2) pair(d, ym, e, 0);
    for (int d = ym, e = 0; d > 0; d -= 2, e += 2) pair(0, d, xm, e);
    SV_setlinemode(0);
}

// Numbers 1 to 13 match elementCount's Background count; any other number draws nothing.
void background(int16_t number) {
    switch (number) {
        case 1:
            pixelPat1(1);
            break;
        case 2:
            pixelPat1(0);
            break;
        case 3:
            pixelPat1(2);
            break;
        case 4:
            hexagonSets(8, 5, 100, 30);
            break;
        case 5:
            circleSets(8, 5, 100, 30);
            break;
        case 6:
            borders();
            break;
        case 7:
            stripes(true);
            break;
        case 8:
            pixelPat1(3);
            break;
        case 9:
            pixelPat1(4);
            break;
        case 10:
            stripes(false);
            break;
        case 11:
            characterWall();
            // The character wall covers the screen first, then stamps go on top, with the picture
            // reloaded during the run.
            stampSets(true);
            break;
        case 12:
            stampSets(true);
            break;
        case 13:
            xorFans();
            break;
        default:
            break;
    }
}

void foregroundA(int16_t number) {
    switch (number) {
        case 1:
            squarePat1(1);
            break;
        case 2:
            // random(20) + 10 clusters at unmirrored points anywhere on the screen, each with its
            // own count, radius and next colour.
            for (int n = random(20) + 10; n > 0; --n) {
                const int16_t count = static_cast<int16_t>(random(6) + 2);
                const int16_t r = static_cast<int16_t>(random(30) + 10);
                const int16_t y = random(ymax());
                const int16_t x = random(xmax());
                circlePat1(x, y, r, count, takeColour(), delayD(), 0);
            }
            break;
        case 3:
            squarePat1(2);
            break;
        case 4:
            for (int n = random(40) + 10; n > 0; --n) {
                const int16_t step = static_cast<int16_t>(random(3) + 1);
                const int16_t size = static_cast<int16_t>(random(50) + 30);
                const int16_t y = random(ymax());
                const int16_t x = random(xmax());
                drawHexagon(x, y, takeColour(), size, step, delayD());
            }
            break;
        case 5:
            linePat1(static_cast<int16_t>(random(2) + 3), 0);
            break;
        case 6:
            hexagonSets(20, 10, 30, 30);
            break;
        case 7:
            circleSets(20, 10, 30, 30);
            break;
        default:
            break;
    }
}

void foregroundB(int16_t number) {
    switch (number) {
        case 1:
            squarePat1(4);
            break;
        case 2:
            pixelPat1(0);
            break;
        case 3:
            squarePat1(3);
            break;
        case 4:
            mathPat1(1, 1, delayD());
            break;
        case 5:
            linePat1(0, 0);
            break;
        case 6:
            mathPat1(2, 1, delayD());
            break;
        case 7:
            stampSets(false);
            break;
        default:
            break;
    }
}

void centrepiece(int16_t number) {
    switch (number) {
        case 1:
            linePat1(static_cast<int16_t>(random(2) + 1), 1);
            break;
        case 2: {
            // The colour steps once, without wrap, before the ellipse takes it; the ellipse sits
            // at (hx, hy) with radius hy / divisor, so hy 238 and divisor 4 give 59.
            colsetting = static_cast<int16_t>(colsetting + 1);
            const int16_t count = static_cast<int16_t>(random(9) + 1);
            const int16_t divisor = static_cast<int16_t>(random(7) + 2);
            const int16_t slice = static_cast<int16_t>(random(6) + 2);
            drawSliceEllipse(hx, hy, slice, static_cast<int16_t>(hy / divisor), count, colsetting);
            break;
        }
        case 3:
            squarePat1(3);
            break;
        case 4:
            squarePat1(4);
            break;
        case 5: {
            const int16_t count = static_cast<int16_t>(random(12) + 6);
            // The radius is random(hy / 2) + hy / 2: with hy 238 that is 119 plus random(119).
            const int16_t r = static_cast<int16_t>(random(static_cast<int16_t>(hy / 2)) + hy / 2);
            circlePat1(hx, hy, r, count, colsetting, delayD(), 0);
            break;
        }
        case 6:
            mathPat1(1, 1, delayD());
            break;
        case 7:
            mathPat1(2, 1, delayD());
            break;
        case 8:
            linePat1(static_cast<int16_t>(random(2) + 5), 1);
            break;
        case 9:
            mathPat1(3, 1, delayD());
            break;
        default:
            break;
    }
}

// Draws a layer's elements; true when input ended the show.
bool drawLayer(Layer layer, int16_t elements) {
    // Each element steps colsetting, then takes a number from random(count) + 1 over
    // 1..elementCount(layer); the input check after each element lets a key end the show partway
    // through a layer.
    for (int n = 0; n < elements; ++n) {
        elementColourStep();
        drawElement(layer, static_cast<int16_t>(random(static_cast<int16_t>(elementCount(layer))) + 1));
        if (showInterrupted()) return true;
    }
    // With zero or negative elements the loop is skipped and only the input check remains.
    return showInterrupted();
}

// The mode the show takes: its three resolutions, 640x480 for anything else.
int16_t screenMode() {
    // Only the three listed mode numbers pass through; any other value, including zero, becomes
    // 0x101.
    const int16_t m = setrec.menagerieScreenMode;
    return m == 0x101 || m == 0x103 || m == 0x105 ? m : int16_t{0x101};
}

// The palette setting kept within 0..9.
int16_t paletteSetting() { return std::clamp<int16_t>(setrec.menageriePalette, 0, 9); }

}  // namespace

// Each count must equal the number of cases in that layer's switch, since drawLayer picks element
// numbers from 1 up to it.
int elementCount(Layer layer) {
    switch (layer) {
        case Layer::Background:
            return 13;
        case Layer::ForeA:
        case Layer::ForeB:
            return 7;
        case Layer::Centre:
            return 9;
    }
    return 0;
}

void elementColourStep() {
    // From 244 up it restarts at 1; below that it adds random(10).
    if (colsetting >= 244)
        colsetting = 1;
    else
        colsetting = static_cast<int16_t>(colsetting + random(10));
}

void drawElement(Layer layer, int16_t number) {
    switch (layer) {
        case Layer::Background:
            background(number);
            break;
        case Layer::ForeA:
            foregroundA(number);
            break;
        case Layer::ForeB:
            foregroundB(number);
            break;
        case Layer::Centre:
            centrepiece(number);
            break;
    }
}

}  // namespace menagerie

int menagerie2() {
    using namespace menagerie;
    // The mode is set first because hx and hy come from its SV_xmax and SV_ymax: 640x480 gives hx
    // 318 and hy 238.
    modeselector(screenMode());
    randomize();
    hx = static_cast<int16_t>(SV_xmax() / 2 - 1);
    hy = static_cast<int16_t>(SV_ymax() / 2 - 1);
    screenCounter = 0;
    currentPalette = 0;
    colsetting = 1;
    act = 0;
    // A setting of 0 starts a random palette, random(9) + 1, and ends each screen with a further
    // switch; a setting of 1..9 restarts that palette after each screen.
    const int16_t palette = paletteSetting();
    startPalette(palette > 0 ? palette : static_cast<int16_t>(random(9) + 1), 0);
    SV_setlinewidth(1);
    SV_setcolor(1);

    while (!showInterrupted()) {
        // The counter runs 1..32000 and then restarts at 0, so only a clear rate in that span, or
        // 0, is ever matched.
        screenCounter = screenCounter < 32000 ? static_cast<int16_t>(screenCounter + 1) : int16_t{0};
        if (drawLayer(Layer::Background, setrec.menagerieBackPatterns)) break;
        if (drawLayer(Layer::ForeA, setrec.menagerieForeAPatterns)) break;
        if (drawLayer(Layer::ForeB, setrec.menagerieForeBPatterns)) break;
        if (drawLayer(Layer::Centre, setrec.menagerieCenterPatterns)) break;
        bool ended = false;
        // Each of the configured palette shifts is followed by an input check, so a key stops the
        // shifting at once.
        for (int n = 0; n < setrec.menagerieShiftQty && !ended; ++n) {
            currentPalette = switchPalettes(currentPalette, setrec.paletteClearDelay);
            ended = showInterrupted();
        }
        if (ended || showInterrupted()) break;
        // The clear happens only on an exact match and resets the count, so a rate of 5 clears
        // after every fifth screen.
        if (screenCounter == setrec.menagerieClearRate) {
            screenCounter = 0;
            screenClear(0);
        }
        if (showInterrupted()) break;
        if (palette > 0)
            startPalette(palette, 0);
        else
            currentPalette = switchPalettes(currentPalette, 0);
    }
    // Reached on every way out, since each input test leaves the loop with break.
    endShow();
    return 0;
}
