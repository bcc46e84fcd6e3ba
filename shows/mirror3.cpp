/*
 * Draws four-fold mirrored figures. newFigure picks a start corner and a target corner,
 * mirrorCorners reflects both about the centre lines, and the step size is their distance divided
 * by the depth. Each sweep moves the sixteen running positions by a signed step size per step.
 * incrementarrays stores them, clamped, into the step arrays, and drawlines, drawboxes or
 * drawcircles read entry i of those arrays, so the store must come before the draw of each step.
 * Between figures the palette may shift and the screen may clear.
 */
#include "shows/mirror3.h"

#include "config/config.h"
#include "draw/sv.h"
#include "runner/runner.h"
#include "toolkit/palettes.h"
#include "toolkit/screenclear.h"
#include "toolkit/showframe.h"

namespace mirror {

// Only corner 1 and target 1 are drawn at random; corners 2..4 and their targets are computed from
// them by mirrorCorners.
int16_t x1, x2, x3, x4, y1, y2, y3, y4;
int16_t xx1, xx2, xx3, xx4, yy1, yy2, yy3, yy4;
int16_t x1Adder, x2Adder, x3Adder, x4Adder, y1Adder, y2Adder, y3Adder, y4Adder;
int16_t xx1Adder, xx2Adder, xx3Adder, xx4Adder, yy1Adder, yy2Adder, yy3Adder, yy4Adder;
int16_t x1Delta, y1Delta;
int16_t x1Div, x2Div, x3Div, x4Div, y1Div, y2Div, y3Div, y4Div;
int16_t ax1[kMaxDepth], ax2[kMaxDepth], ax3[kMaxDepth], ax4[kMaxDepth];
int16_t ay1[kMaxDepth], ay2[kMaxDepth], ay3[kMaxDepth], ay4[kMaxDepth];
int16_t axx1[kMaxDepth], axx2[kMaxDepth], axx3[kMaxDepth], axx4[kMaxDepth];
int16_t ayy1[kMaxDepth], ayy2[kMaxDepth], ayy3[kMaxDepth], ayy4[kMaxDepth];
int16_t i;
int16_t ranFlag;

namespace {

// The centre lines the corners mirror about.
int16_t g() { return static_cast<int16_t>(SV_xmax() / 2 - 1); }
// Read on each call, so they follow whatever mode modeselector set.
int16_t h() { return static_cast<int16_t>(SV_ymax() / 2 - 1); }

// One coordinate of the figure: its running position, its step size, its
// array of clamped steps and its axis. The order is that of the sign rows.
struct Coordinate {
    int16_t* adder;
    const int16_t* div;
    int16_t* steps;
    bool isX;
};

// Each entry pairs a running position with the step size of its corner number, so xx1 and x1 share
// x1Div; incrementarrays walks this order, and it matches the columns of kSigns.
const Coordinate kCoordinates[16] = {
    {&x1Adder, &x1Div, ax1, true},    {&x2Adder, &x2Div, ax2, true},    {&x3Adder, &x3Div, ax3, true},
    {&x4Adder, &x4Div, ax4, true},    {&y1Adder, &y1Div, ay1, false},   {&y2Adder, &y2Div, ay2, false},
    {&y3Adder, &y3Div, ay3, false},   {&y4Adder, &y4Div, ay4, false},   {&xx1Adder, &x1Div, axx1, true},
    {&xx2Adder, &x2Div, axx2, true},  {&xx3Adder, &x3Div, axx3, true},  {&xx4Adder, &x4Div, axx4, true},
    {&yy1Adder, &y1Div, ayy1, false}, {&yy2Adder, &y2Div, ayy2, false}, {&yy3Adder, &y3Div, ayy3, false},
    {&yy4Adder, &y4Div, ayy4, false},
};

// The sign rows of the eight sweeps, columns x1..x4, y1..y4, xx1..xx4,
// yy1..yy4: +1 adds the step size, -1 subtracts it.
enum Sweep { E1, E2, F1, F2, G1, G2, G3, G4 };
// Each even row negates the row before it, so a mirror's second sweep moves every position back
// the way the first moved it, unless resetadders runs in between; F1 differs from E1 and G3 from
// G1 only in the target columns.
constexpr int8_t kSigns[8][16] = {
    {+1, -1, +1, -1, +1, -1, +1, -1, +1, -1, +1, -1, +1, -1, +1, -1},  // E1
    {-1, +1, -1, +1, -1, +1, -1, +1, -1, +1, -1, +1, -1, +1, -1, +1},  // E2
    {+1, -1, +1, -1, +1, -1, +1, -1, -1, +1, -1, +1, -1, +1, -1, +1},  // F1
    {-1, +1, -1, +1, -1, +1, -1, +1, +1, -1, +1, -1, +1, -1, +1, -1},  // F2
    {-1, +1, -1, +1, -1, +1, -1, +1, -1, -1, +1, +1, -1, +1, -1, +1},  // G1
    {+1, -1, +1, -1, +1, -1, +1, -1, +1, +1, -1, -1, +1, -1, +1, -1},  // G2
    {-1, +1, -1, +1, -1, +1, -1, +1, +1, +1, -1, -1, +1, -1, +1, -1},  // G3
    {+1, -1, +1, -1, +1, -1, +1, -1, -1, -1, +1, +1, -1, +1, -1, +1},  // G4
};

// The pattern and mirror switches a random choice turns on, as bit masks
// (bit 0 = pattern 1 or the first mirror), by the numbers drawn.
constexpr uint8_t kPatternChoices[10] = {0, 0x3, 0x6, 0x4, 0xC, 0x1, 0x5, 0xA, 0x2, 0x9};
// randomChoice indexes both tables from 1, so entry 0 is never used; every other entry has a bit
// set, so a random choice turns on at least one pattern and one mirror.
constexpr uint8_t kMirrorChoices[8] = {0, 0x3, 0x6, 0x4, 0x5, 0x1, 0x7, 0x2};

struct Point {
    int16_t x, y;
};

// Corner n (0..3) of a step: its start point aN and its target point tN.
Point start(int n, int16_t step) {
    // n runs 0..3 and step stays below depth(); the entry is what incrementarrays last wrote for
    // that step.
    const int16_t* xs[4] = {ax1, ax2, ax3, ax4};
    const int16_t* ys[4] = {ay1, ay2, ay3, ay4};
    return {xs[n][step], ys[n][step]};
}

Point target(int n, int16_t step) {
    const int16_t* xs[4] = {axx1, axx2, axx3, axx4};
    const int16_t* ys[4] = {ayy1, ayy2, ayy3, ayy4};
    return {xs[n][step], ys[n][step]};
}

bool pattern(int n) {
    const int16_t switches[4] = {setrec.mirrorPattern1, setrec.mirrorPattern2, setrec.mirrorPattern3,
                                 setrec.mirrorPattern4};
    // n runs 1..4, and only the value 1 counts as on.
    return switches[n - 1] == 1;
}

// Every drawn step waits the delay and takes the next colour, 1..255.
void beginStep() {
    if (setrec.mirrorDelay > 0) pc::delay(static_cast<unsigned>(setrec.mirrorDelay));
    // A colour outside 1..254 restarts at 1, so 254 becomes 255, and 255 or 0 becomes 1.
    colsetting = colsetting < 1 || colsetting > 254 ? 1 : static_cast<int16_t>(colsetting + 1);
}

void line(Point a, Point b) { SV_line(a.x, a.y, b.x, b.y, static_cast<uint16_t>(colsetting)); }

void mirrorCorners() {
    // Corner 3 shares x with corner 1, and corner 2 shares y; with g 318 a start x of 100 gives x2
    // = x4 = 536, and the targets mirror the same way.
    x3 = x1;
    x2 = x4 = static_cast<int16_t>(2 * g() - x1);
    y2 = y1;
    y3 = y4 = static_cast<int16_t>(2 * h() - y1);
    xx3 = xx1;
    xx2 = xx4 = static_cast<int16_t>(2 * g() - xx1);
    yy2 = yy1;
    yy3 = yy4 = static_cast<int16_t>(2 * h() - yy1);
}

void drawStep(int16_t style) {
    // Shape 3 mixes shapes by the figure's style: style 1 draws circles and sets ranFlag for the
    // wider margin, 2 boxes, 3 lines; any other shape value draws nothing and leaves the colour
    // alone.
    switch (setrec.mirrorShape) {
        case 0:
            drawlines(i);
            break;
        case 1:
            drawboxes(i);
            break;
        case 2:
            drawcircles(i);
            break;
        case 3:
            if (style == 1) {
                ranFlag = 1;
                drawcircles(i);
            } else if (style == 2) {
                drawboxes(i);
            } else {
                drawlines(i);
            }
            break;
        default:
            break;
    }
}

void sweep(Sweep which, int16_t style) {
    i = 0;
    // With mixed shapes each sweep draws in XOR or replace mode at random; betweenMirrors and the
    // main loop set the mode back to 0.
    if (setrec.mirrorShape == 3) SV_setlinemode(random(2));
    for (i = 0; i < depth(); ++i) {
        // The entry is written before the move: it is the running position plus one unsigned step
        // size, clamped, and the signed move that follows sets up the next step.
        incrementarrays(i);
        for (int k = 0; k < 16; ++k)
            *kCoordinates[k].adder =
                static_cast<int16_t>(*kCoordinates[k].adder + kSigns[which][k] * *kCoordinates[k].div);
        drawStep(style);
    }
}

// Two sweeps with a chance of starting the second from the figure's corners.
void twoSweeps(Sweep first, Sweep second, int16_t style) {
    sweep(first, style);
    // One time in three the second sweep starts from the figure's corners instead of where the
    // first one ended.
    if (random(3) == 0) resetadders();
    sweep(second, style);
}

// The poll between mirrors; true when the show is to end.
bool betweenMirrors() {
    if (showInterrupted()) return true;
    // Half the time the next mirror restarts from the figure's corners.
    if (random(2) == 0) resetadders();
    SV_setlinemode(0);
    return false;
}

void randomChoice(int16_t& counter, int16_t& length) {
    // The choice holds for 1 to 3 figures before the main loop draws another; its switches are
    // written into setrec, where pattern() and the main loop read them.
    counter = 0;
    randomize();
    length = static_cast<int16_t>(random(3) + 1);
    const uint8_t patterns = kPatternChoices[random(9) + 1];
    const uint8_t mirrors = kMirrorChoices[random(7) + 1];
    setrec.mirrorPattern1 = patterns & 1;
    setrec.mirrorPattern2 = (patterns >> 1) & 1;
    setrec.mirrorPattern3 = (patterns >> 2) & 1;
    setrec.mirrorPattern4 = (patterns >> 3) & 1;
    setrec.mirrorUseFirst = mirrors & 1;
    setrec.mirrorUseSecond = (mirrors >> 1) & 1;
    setrec.mirrorUseThird = (mirrors >> 2) & 1;
}

}  // namespace

int16_t depth() { return static_cast<int16_t>(std::clamp<int>(setrec.mirrorDepth, 1, kMaxDepth)); }

int16_t abs(int16_t n) { return n < 0 ? static_cast<int16_t>(-n) : n; }

int incrementarrays(int16_t step) {
    // The limits keep every point one pixel inside the edges. With circles the margin grows: depth
    // 10 gives 21, which is the largest falling radius of 20 plus one.
    int highX = SV_xmax() - 2, highY = SV_ymax() - 2, low = 1;
    if (setrec.mirrorShape == 2 || ranFlag == 1) {
        const int margin = 2 * depth() + 1;
        low = margin;
        highX -= margin;
        highY -= margin;
    }
    for (const Coordinate& c : kCoordinates) {
        const int high = c.isX ? highX : highY;
        // Only the stored entry is clamped, so the running position may leave the screen; later
        // entries are clamped again.
        int v = *c.adder + *c.div;
        if (v > high)
            v = high;
        else if (v < low)
            v = low;
        c.steps[step] = static_cast<int16_t>(v);
    }
    return 0;
}

int drawlines(int16_t step) {
    beginStep();
    Point a[4], t[4];
    for (int n = 0; n < 4; ++n) a[n] = start(n, step), t[n] = target(n, step);
    const int16_t xmax = static_cast<int16_t>(SV_xmax()), ymax = static_cast<int16_t>(SV_ymax());
    Point apex[4];
    // With pattern 2 the triangles' apexes sit at the screen centre; otherwise they are the screen
    // corners, which pattern 4 then uses.
    if (pattern(2)) {
        for (Point& p : apex) p = {static_cast<int16_t>(xmax / 2), static_cast<int16_t>(ymax / 2)};
    } else {
        apex[0] = {0, 0}, apex[1] = {xmax, 0}, apex[2] = {0, ymax}, apex[3] = {xmax, ymax};
    }
    auto triangles = [&] {
        SV_setcolor(static_cast<uint16_t>(colsetting));
        for (int n = 0; n < 4; ++n) {
            // A closed outline: apex, start corner, target corner, and back to the apex.
            const int16_t points[8] = {apex[n].x, apex[n].y, a[n].x, a[n].y, t[n].x, t[n].y, apex[n].x, apex[n].y};
            SV_drawpoly(4, points);
        }
    };
    if (pattern(1)) {
        for (int n = 0; n < 4; ++n) line(a[n], t[n]);
        // The cross lines join each start corner to the target of the corner above or below it:
        // corner 1 to target 3, corner 2 to target 4, and back.
        line(a[0], t[2]), line(a[1], t[3]), line(a[2], t[0]), line(a[3], t[1]);
    }
    if (pattern(2)) triangles();
    if (pattern(3)) {
        line(a[0], a[2]), line(a[1], a[3]), line(a[2], a[0]), line(a[3], a[1]);
        line(t[0], t[3]), line(t[1], t[2]), line(t[2], t[1]), line(t[3], t[0]);
    }
    if (pattern(4)) triangles();
    return 0;
}

int drawboxes(int16_t step) {
    beginStep();
    const uint16_t c = static_cast<uint16_t>(colsetting);
    Point a[4], t[4];
    for (int n = 0; n < 4; ++n) a[n] = start(n, step), t[n] = target(n, step);
    auto outline = [c](Point p, Point q) { SV_rectangle(p.x, p.y, q.x, q.y, c); };
    auto filled = [c](Point p, Point q) { SV_fillrect(p.x, p.y, q.x, q.y, c); };
    // Outlines join start corners (pattern 1) or a target with the opposite start corner (pattern
    // 3); fills span a corner's start and target, corners 2 and 3 for pattern 2 and corners 1 and
    // 4 for pattern 4.
    if (pattern(1)) outline(a[0], a[1]), outline(a[1], a[2]), outline(a[2], a[3]), outline(a[3], a[0]);
    if (pattern(2)) filled(a[1], t[1]), filled(a[2], t[2]);
    if (pattern(3)) outline(t[0], a[3]), outline(t[1], a[2]), outline(t[2], a[1]), outline(t[3], a[0]);
    if (pattern(4)) filled(a[0], t[0]), filled(a[3], t[3]);
    return 0;
}

int drawcircles(int16_t step) {
    beginStep();
    const uint16_t c = static_cast<uint16_t>(colsetting);
    // With depth 10 at step 3 the rings have radius 6 (rising) and 14 (falling); the falling rings
    // shrink to 2 at the last step.
    const int16_t rising = static_cast<int16_t>(2 * step), falling = static_cast<int16_t>(2 * depth() - 2 * step);
    auto rings = [c, step](Point (*corner)(int, int16_t), int16_t radius) {
        for (int n = 0; n < 4; ++n) {
            const Point p = corner(n, step);
            SV_circle(p.x, p.y, radius, c);
        }
    };
    if (pattern(1)) rings(start, rising);
    if (pattern(2)) rings(start, falling);
    if (pattern(3)) rings(target, rising);
    if (pattern(4)) rings(target, falling);
    return 0;
}

int resetadders() {
    x1Adder = x1, x2Adder = x2, x3Adder = x3, x4Adder = x4;
    y1Adder = y1, y2Adder = y2, y3Adder = y3, y4Adder = y4;
    xx1Adder = xx1, xx2Adder = xx2, xx3Adder = xx3, xx4Adder = xx4;
    yy1Adder = yy1, yy2Adder = yy2, yy3Adder = yy3, yy4Adder = yy4;
    return 0;
}

void newFigure(bool firstFigure) {
    // Each pass takes a fresh start or, after the first figure, the previous targets. Example:
    // depth 10, x1 20 and xx1 57 give x1Delta -37 and a step size of 3, because 37 / 10 truncates.
    // A pass repeats from the new targets only when both step sizes truncate to 0.
    const int16_t d = depth();
    for (;;) {
        if (firstFigure) {
            x1 = random(g());
            y1 = random(h());
            firstFigure = false;
        } else {
            x1 = xx1;
            y1 = yy1;
        }
        do {
            xx1 = random(g());
        } while (xx1 == x1 || abs(static_cast<int16_t>(xx1 - x1)) <= d / 2);
        do {
            yy1 = random(h());
        } while (yy1 == y1 || abs(static_cast<int16_t>(yy1 - y1)) <= d / 2);
        mirrorCorners();
        resetadders();
        x1Delta = static_cast<int16_t>(x1 - xx1);
        y1Delta = static_cast<int16_t>(y1 - yy1);
        x1Div = x2Div = x3Div = x4Div = abs(static_cast<int16_t>(x1Delta / d));
        y1Div = y2Div = y3Div = y4Div = abs(static_cast<int16_t>(y1Delta / d));
        if (x1Div != 0 || y1Div != 0) return;
    }
}

}  // namespace mirror

int mirror3() {
    using namespace mirror;
    modeselector(showScreenMode(setrec.mirrorScreenMode));
    randomize();
    // Circles are drawn three pixels wide, everything else one pixel wide.
    SV_setlinewidth(setrec.mirrorShape == 2 ? 3 : 1);
    colsetting = 1;
    act = 0;
    startPalette(setrec.mirrorPalette, 0);

    int16_t palette = setrec.mirrorPalette;
    int16_t shiftCounter = 0, clearCounter = 0, choiceCounter = 0, choiceLength = 0;
    bool firstFigure = true;
    while (!showInterrupted()) {
        // The style is drawn for each figure and sets ranFlag before any step is stored, so style
        // 1 gets the circle margin from the figure's first incrementarrays on.
        const int16_t style = static_cast<int16_t>(random(3) + 1);
        ranFlag = style == 1 ? 1 : 0;
        // A new random choice is drawn only when mirrorRandom is 1 and the last choice has held
        // for its length in figures.
        if (choiceCounter >= choiceLength && setrec.mirrorRandom == 1) randomChoice(choiceCounter, choiceLength);
        newFigure(firstFigure);
        firstFigure = false;

        if (setrec.mirrorUseFirst == 1) twoSweeps(E1, E2, style);
        if (betweenMirrors()) break;
        if (setrec.mirrorUseSecond == 1) twoSweeps(F1, F2, style);
        if (betweenMirrors()) break;
        if (setrec.mirrorUseThird == 1) {
            twoSweeps(G1, G2, style);
            if (betweenMirrors()) break;
            twoSweeps(G3, G4, style);
        }
        SV_setlinemode(0);

        // The palette shifts when the figure count since the last shift equals mirrorShiftAfter; a
        // clear below reinstalls whichever palette is current.
        if (setrec.mirrorPaletteShift == 1 && shiftCounter == setrec.mirrorShiftAfter) {
            shiftCounter = 0;
            palette = switchPalettes(palette, setrec.paletteClearDelay);
        }
        if (showInterrupted()) break;
        if (setrec.mirrorClearAfter > 0 && clearCounter == setrec.mirrorClearAfter) {
            clearCounter = 0;
            screenClear(0);
            startPalette(palette, 0);
        }
        advanceShowCounter(shiftCounter);
        advanceShowCounter(clearCounter);
        advanceShowCounter(choiceCounter);
    }
    endShow();
    return 0;
}
