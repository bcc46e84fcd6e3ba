/*
 * Weaves trails across the screen. begin sets the mode, the cell sizes, the screen centre, the
 * colour and the palette. weaver then loops until input arrives, optionally picking new pattern
 * switches, and runs each enabled pattern as one weave. A weave counts itself, draws the border,
 * and for duration() steps moves the plot points, which turn at walls and leave a mark at every
 * step while the colour index advances. It ends with shiftAndClear's periodic palette shift and
 * screen clear. The plot points and pattern 2's direction are shared globals that carry from weave
 * to weave. Pattern 3 resizes cell 1 for picture mode and restores it from cell 0.
 */
#include "shows/weaver.h"

#include "config/config.h"
#include "draw/sv.h"
#include "runner/runner.h"
#include "toolkit/byteimages.h"
#include "toolkit/palettes.h"
#include "toolkit/screenclear.h"
#include "toolkit/showframe.h"

namespace weave {

const uint8_t kPlotCharacters[kCharacters] = {0x52, 0x01, 0xB0, 0xB1, 0xB2, 0x02, 0x2D, 0x0F,
                                              0x3A, 0x2B, 0x04, 0x23, 0xF9, 0xFE, 0xB3};

// begin gives every entry the same size, taken from the current font, so cell 0 always holds the
// character size.
int16_t cellWidth[kCharacters], cellHeight[kCharacters];
int16_t xmax, ymax, cx, cy;
int16_t palette;
int32_t weaves;
int16_t X[4], Y[4], vX[4], vY[4], spX[4], spY[4];
int16_t dx, dy;
int16_t mX[4], mY[4];

namespace {

// Settings are brought into their range where they are read, so that a
// hand-edited file can neither stall the show nor divide by zero.
int16_t delayMs() { return std::clamp<int16_t>(setrec.weaverDelay, 0, 32000); }
int16_t shiftAfter() { return std::clamp<int16_t>(setrec.weaverShiftAfter, 1, 32000); }
// A value of 0 means the screen is never cleared, because shiftAndClear tests for a value above 0
// before taking the modulus.
int16_t clearAfter() { return std::clamp<int16_t>(setrec.weaverClearAfter, 0, 32000); }
int16_t layout() { return std::clamp<int16_t>(setrec.weaverPattern3Type, 0, 2); }
bool pictureMode() { return setrec.weaverPlotPattern != 0; }

constexpr const char* kPictures = "weavepat.bif";

// Counts 1, 2, ... 32768000 and then starts over at 1, so the modulus tests in shiftAndClear keep
// working.
void nextWeave() { weaves = weaves >= 32768000 ? 1 : weaves + 1; }

// Cycles through 1..255: 255 is followed by 1, so index 0 is never used.
void colourStep() { colsetting = colsetting > 254 ? 1 : static_cast<int16_t>(colsetting + 1); }

void plotDelay() {
    // A delay of 0 skips the call altogether.
    if (delayMs() > 0) pc::delay(static_cast<unsigned>(delayMs()));
}

void putCharacter(int c, int16_t x, int16_t y) {
    const char text[2] = {static_cast<char>(kPlotCharacters[c]), 0};
    SV_putstringxy(text, x, y, static_cast<uint16_t>(colsetting));
}

// One cell of patterns 2 and 3: the character, or the picture loaded last.
void stamp(int c, int16_t x, int16_t y) {
    if (pictureMode())
        SV_putbytepattern(screendata_buffer, x, y, kStampSide, kStampSide, 0);
    else
        putCharacter(c, x, y);
}

// The palette shift and screen clear due after a completed weave. Pattern 4
// polls between the calls; false when that poll found input.
bool shiftAndClear(bool polling) {
    if (setrec.weaverPaletteShift == 1 && weaves % shiftAfter() == 0)
        palette = switchPalettes(palette, setrec.paletteClearDelay);
    if (polling && showInterrupted()) return false;
    if (clearAfter() > 0 && weaves % clearAfter() == 0) {
        screenClear(setrec.paletteClearDelay);
        if (polling && showInterrupted()) return false;
        startPalette(palette, 0);
        if (polling && showInterrupted()) return false;
    }
    return !(polling && showInterrupted());
}

// Loads a random picture for patterns 2 and 3 in picture mode; false when
// the file could not be read (the loader has said so).
bool loadPicture() {
    if (!pictureMode()) return true;
    getBytePatterns(kPictures);
    return !bytePatternsFailed();
}

// Velocity of one coordinate of pattern 3 at the walls 0 and `high`.
void bounce(int16_t pos, int16_t speed, int high, int16_t& velocity) {
    // If both tests match, which needs a wall range narrower than twice the speed, the second
    // wins. With speed 2 and a high of 606, position 604 gives velocity -2.
    if (pos <= speed) velocity = speed;
    if (pos >= high - speed) velocity = static_cast<int16_t>(-speed);
}

int16_t atMost(int value, int high) { return static_cast<int16_t>(std::min(value, high)); }

}  // namespace

void begin() {
    modeselector(showScreenMode(setrec.weaverScreenMode));
    for (int c = 0; c < kCharacters; ++c) {
        // Read after modeselector, so the cells match the font of the chosen mode.
        cellWidth[c] = static_cast<int16_t>(SV_charwidth() + 1);
        cellHeight[c] = static_cast<int16_t>(SV_charht());
    }
    randomize();
    xmax = static_cast<int16_t>(SV_xmax());
    ymax = static_cast<int16_t>(SV_ymax());
    cx = static_cast<int16_t>(xmax / 2);
    cy = static_cast<int16_t>(ymax / 2);
    // The starting colour is drawn from 1..253.
    colsetting = static_cast<int16_t>(random(253) + 1);
    // The plotters of this run: odd ones start right and down, even ones left and up.
    weaves = 0;
    for (int k = 0; k < 4; ++k) {
        X[k] = Y[k] = 0;
        // Indexes 0 and 2 (P1 and P3) get +1; indexes 1 and 3 get -1.
        vX[k] = vY[k] = k % 2 == 0 ? +1 : -1;
        spX[k] = spY[k] = 1;
        mX[k] = mY[k] = 0;
    }
    dx = dy = +1;
    palette = std::clamp<int16_t>(setrec.weaverPalette, 1, 9);
    startPalette(palette, 0);
    act = 0;
}

// The duration setting counts screen widths. A setting of 3 with xmax 639 gives 1917 steps, and
// pattern 1 runs 479 of them. Even 32000 × xmax fits easily in 32 bits.
int32_t duration() { return static_cast<int32_t>(std::clamp<int16_t>(setrec.weaverDuration, 1, 32000)) * xmax; }

void chooseWeaves() {
    // Bit n - 1 switches pattern n on; pattern 1 always runs alone.
    static constexpr uint8_t kChoices[8] = {0x1, 0x2, 0x4, 0x8, 0x6, 0xC, 0xA, 0xE};
    // Each of the eight sets is equally likely. Pattern 1 appears only in the set that holds it
    // alone; the others combine patterns 2..4.
    const uint8_t choice = kChoices[random(8)];
    setrec.weaverPattern1 = choice & 1;
    setrec.weaverPattern2 = (choice >> 1) & 1;
    setrec.weaverPattern3 = (choice >> 2) & 1;
    setrec.weaverPattern4 = (choice >> 3) & 1;
    // A new layout is drawn only when pattern 3 is chosen; otherwise the previous layout stays.
    if (setrec.weaverPattern3 == 1) setrec.weaverPattern3Type = random(3);
}

bool pattern1() {
    nextWeave();
    // The horizontal and vertical speeds are each drawn from 1..3.
    const int16_t s = static_cast<int16_t>(random(3) + 1), t = static_cast<int16_t>(random(3) + 1);
    drawScrnBord(3);
    SV_setlinestyle(static_cast<uint16_t>(random(7) + 1));
    for (int k = 0; k < 4; ++k) {
        X[k] = cx;
        Y[k] = cy;
        // P1 and P2 start together with equal velocities and turn by the same tests, so X[0]
        // always equals X[1] and Y[0] equals Y[1]. Each pair of lines drawn below is therefore
        // straight across or straight down.
        vX[k] = k < 2 ? static_cast<int16_t>(-s) : s;
        vY[k] = k < 2 ? static_cast<int16_t>(-t) : t;
    }
    const int32_t steps = duration() / 4;
    for (int32_t step = 0; step < steps; ++step) {
        const uint16_t c = static_cast<uint16_t>(colsetting);
        SV_line(X[0], 2, X[1], static_cast<int16_t>(ymax - 2), c);
        SV_line(X[2], 2, X[3], static_cast<int16_t>(ymax - 2), c);
        SV_line(2, Y[0], static_cast<int16_t>(xmax - 2), Y[1], c);
        SV_line(2, Y[2], static_cast<int16_t>(xmax - 2), Y[3], c);
        colourStep();
        for (int k = 0; k < 4; ++k) {
            // The low walls are at s+2 and t+2 and the high walls at xmax-2-s and ymax-2-t. The
            // high tests run later, so they win if both match.
            if (X[k] <= s + 2) vX[k] = s;
        }
        for (int k = 0; k < 4; ++k) {
            if (Y[k] <= t + 2) vY[k] = t;
        }
        for (int k = 0; k < 4; ++k) {
            if (X[k] >= xmax - 2 - s) vX[k] = static_cast<int16_t>(-s);
        }
        for (int k = 0; k < 4; ++k) {
            if (Y[k] >= ymax - 2 - t) vY[k] = static_cast<int16_t>(-t);
        }
        for (int k = 0; k < 4; ++k) {
            X[k] = static_cast<int16_t>(X[k] + vX[k]);
            Y[k] = static_cast<int16_t>(Y[k] + vY[k]);
        }
        // When P1 or P3 reaches the left wall, the line style is drawn again from 1..7. Step 0 is
        // skipped because every point starts at the centre.
        if (step > 0 && (X[0] <= s + 2 || X[2] <= s + 2)) SV_setlinestyle(static_cast<uint16_t>(random(7) + 1));
        if (showInterrupted()) {
            // The line style is reset on both exits, so later drawing uses plain lines.
            SV_setlinestyle(0);
            return false;
        }
    }
    const bool completed = shiftAndClear(false);
    SV_setlinestyle(0);
    return completed;
}

bool pattern2() {
    // The picture is loaded before nextWeave, so a failed load does not count as a weave.
    if (!loadPicture()) return false;
    nextWeave();
    const int c = pictureMode() ? 1 : random(14) + 1;
    drawScrnBord(3);
    // Both starting coordinates use ymax/4, so the start is drawn from 5..ymax/4+4 on each axis.
    int16_t x = static_cast<int16_t>(random(static_cast<int16_t>(ymax / 4)) + 5);
    int16_t y = static_cast<int16_t>(random(static_cast<int16_t>(ymax / 4)) + 5);
    // The walls a cell bounces off on the right and at the bottom.
    const int right = pictureMode() ? xmax - 32 : xmax + 1 - cellWidth[c];
    const int bottom = pictureMode() ? ymax - 33 : ymax - cellHeight[c];
    const int32_t steps = duration();
    for (int32_t step = 0; step < steps; ++step) {
        stamp(c, x, y);
        colourStep();
        plotDelay();
        if (x <= 1) dx = +1;
        if (y <= 1) dy = +1;
        if (x >= right) dx = -1;
        if (y >= bottom) dy = -1;
        x = static_cast<int16_t>(x + dx);
        y = static_cast<int16_t>(y + dy);
        if (showInterrupted()) return false;
    }
    return shiftAndClear(false);
}

bool pattern3() {
    if (!loadPicture()) return false;
    int c = 1;
    if (pictureMode()) cellWidth[1] = cellHeight[1] = kStampSide;
    nextWeave();
    randomize();
    if (!pictureMode()) c = random(14) + 1;
    for (int k = 0; k < 4; ++k) {
        vX[k] = vY[k] = k % 2 == 0 ? +1 : -1;
        spX[k] = spY[k] = 1;
    }
    drawScrnBord(3);

    const int16_t cw = cellWidth[c], ch = cellHeight[c];
    int points = 4;
    switch (layout()) {
        case 0:
            X[0] = X[2] = 1;
            Y[0] = Y[1] = 1;
            X[1] = X[3] = static_cast<int16_t>(xmax - cw);
            Y[2] = Y[3] = static_cast<int16_t>(ymax - ch);
            break;
        case 1:
            X[0] = X[2] = static_cast<int16_t>(random(cx) + 1);
            Y[0] = Y[1] = static_cast<int16_t>(random(cy) + 1);
            // The result is capped at xmax-cw, so the right-hand points stay on screen whatever
            // random returns.
            X[1] = X[3] = atMost(cx + random(static_cast<int16_t>(cx - cw)), xmax - cw);
            Y[2] = Y[3] = atMost(cy + random(static_cast<int16_t>(cy - ch)), ymax - ch);
            break;
        default: {
            // Drawn in the order X1, X3, Y1, Y2, X2, X4, Y3, Y4.
            const int16_t xRange = static_cast<int16_t>(xmax - cw), yRange = static_cast<int16_t>(ymax - ch);
            X[0] = random(xRange);
            X[2] = random(xRange);
            Y[0] = random(yRange);
            Y[1] = random(yRange);
            X[1] = random(xRange);
            X[3] = random(xRange);
            Y[2] = random(yRange);
            Y[3] = random(yRange);
            // Each point gets its own speed from 1..3 per axis, and its starting velocity is that
            // speed, moving right and down.
            for (int16_t* speed : {&spX[0], &spX[1], &spX[2], &spX[3], &spY[0], &spY[1], &spY[2], &spY[3]})
                *speed = static_cast<int16_t>(random(3) + 1);
            for (int k = 0; k < 4; ++k) vX[k] = spX[k], vY[k] = spY[k];
            // P1 always; P2 from 15, P3 from 19, P4 at 20.
            const int n = random(20) + 1;
            // Drawn points: 1 for n in 1..14 (70%), 2 for 15..18 (20%), 3 for 19 (5%) and 4 for 20
            // (5%). All four points still move.
            points = n == 20 ? 4 : n >= 19 ? 3 : n >= 15 ? 2 : 1;
            break;
        }
    }

    bool completed = true;
    const int32_t steps = duration();
    for (int32_t step = 0; step < steps && completed; ++step) {
        for (int k = 0; k < points; ++k) stamp(c, X[k], Y[k]);
        colourStep();
        plotDelay();
        for (int k = 0; k < 4; ++k) {
            bounce(X[k], spX[k], xmax - cw, vX[k]);
            bounce(Y[k], spY[k], ymax - ch, vY[k]);
        }
        for (int k = 0; k < 4; ++k) {
            X[k] = static_cast<int16_t>(X[k] + vX[k]);
            Y[k] = static_cast<int16_t>(Y[k] + vY[k]);
        }
        completed = !showInterrupted();
    }
    // Like pattern 1, pattern 3 does not poll inside shiftAndClear; the restore below runs on
    // every exit after the picture load.
    if (completed) completed = shiftAndClear(false);
    cellWidth[1] = cellWidth[0];
    cellHeight[1] = cellHeight[0];
    return completed;
}

bool pattern4() {
    nextWeave();
    // This pattern plots with putCharacter, so in picture mode it draws character 1.
    const int c = pictureMode() ? 1 : random(14) + 1;
    drawScrnBord(3);
    randomize();
    const int16_t cw = cellWidth[c], ch = cellHeight[c];
    // P1 starts in the top-left quarter, P2 in the top right, P3 in the bottom left and P4 in the
    // bottom right. The far coordinates are capped so a cell stays on screen.
    X[0] = random(cx);
    Y[0] = random(cy);
    X[1] = atMost(random(xmax) + cx, xmax - cw);
    Y[1] = random(cy);
    X[2] = random(cx);
    Y[2] = atMost(random(ymax) + cy, ymax - ch);
    X[3] = atMost(random(xmax) + cx, xmax - cw);
    Y[3] = atMost(random(ymax) + cy, ymax - ch);
    // Each wall margin is drawn from 0..3, so each quarter's bounds shift by a few pixels per
    // weave.
    for (int16_t& m : mX) m = random(4);
    for (int16_t& m : mY) m = random(4);

    const int32_t steps = duration();
    for (int32_t step = 0; step < steps; ++step) {
        for (int k = 0; k < 4; ++k) putCharacter(c, X[k], Y[k]);
        colourStep();
        plotDelay();
        // Each plotter keeps to its quarter; where two tests match, the later wins.
        if (X[0] <= mX[0] + 1) vX[0] = +1;
        if (X[0] >= cx - mX[0]) vX[0] = -1;
        if (Y[0] <= mY[0] + 1) vY[0] = +1;
        if (Y[0] >= cy - mY[0]) vY[0] = -1;

        if (X[1] >= xmax - mX[1] - cw) vX[1] = -1;
        if (X[1] <= cx + mX[1]) vX[1] = +1;
        if (Y[1] <= mY[1] + 1) vY[1] = +1;
        if (Y[1] >= cy - mY[1]) vY[1] = -1;

        if (X[2] <= mX[2] + 1) vX[2] = +1;
        if (X[2] >= cx - mX[2]) vX[2] = -1;
        if (Y[2] >= ymax - mY[2] - ch) vY[2] = -1;
        if (Y[2] <= cy + mY[2]) vY[2] = +1;

        if (X[3] <= cx + mX[3]) vX[3] = +1;
        if (X[3] >= xmax - mX[3] - cw) vX[3] = -1;
        if (Y[3] <= cy + mY[3]) vY[3] = +1;
        if (Y[3] >= ymax - mY[3] - ch) vY[3] = -1;

        for (int k = 0; k < 4; ++k) {
            X[k] = static_cast<int16_t>(X[k] + vX[k]);
            Y[k] = static_cast<int16_t>(Y[k] + vY[k]);
        }
        if (showInterrupted()) return false;
    }
    // Only this pattern polls between the palette and clear steps, so input stops the show midway.
    return shiftAndClear(true);
}

}  // namespace weave

int weaver() {
    using namespace weave;
    begin();
    // A pass with every pattern off draws nothing, and still answers input.
    while (!showInterrupted()) {
        // Random mode overwrites the pattern switches in setrec on each pass, so the tests below
        // read the new choice.
        if (setrec.weaverRandom == 1) chooseWeaves();
        if (setrec.weaverPattern1 == 1 && !pattern1()) break;
        if (setrec.weaverPattern2 == 1 && !pattern2()) break;
        if (setrec.weaverPattern3 == 1 && !pattern3()) break;
        if (setrec.weaverPattern4 == 1 && !pattern4()) break;
    }
    // Reached on input, whether it arrives between passes or inside a pattern.
    endShow();
    return 0;
}
