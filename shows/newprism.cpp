/*
 * Draws fans of lines from focal points to the screen edges. newPrism measures the screen, then in
 * each pass runs the enabled patterns in the order 4, 1, 2, 5, 3, with one picked at random when
 * prismRandom is 1. runPattern repeats a pattern a random number of times, each time with a fresh
 * step from drawStep, and countRepetition then shifts the palette or clears the screen. settings()
 * is read anew at each use, and xmax, ymax, xc and yc are set once by measureScreen for every
 * pattern to read.
 */
#include "shows/newprism.h"

#include <algorithm>

#include "config/config.h"
#include "draw/sv.h"
#include "runner/runner.h"
#include "toolkit/palettes.h"
#include "toolkit/screenclear.h"
#include "toolkit/showframe.h"

namespace prism {

int16_t shiftCounter, clearCounter, palette;
int16_t previousPick = 1;

namespace {

// The screen's largest coordinates and its centre, taken at the start.
int16_t xmax, ymax, xc, yc;

int16_t inRange(int16_t v, int16_t low, int16_t high) { return std::clamp(v, low, high); }

void line(int x1, int y1, int x2, int y2) {
    SV_line(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2), static_cast<int16_t>(y2),
            static_cast<uint16_t>(colsetting));
}

// The colours run 1 .. 254 - s.
void colourStep(int16_t s) { colsetting = colsetting > 253 - s ? 1 : static_cast<int16_t>(colsetting + 1); }

void pause() {
    // The delay passes through settings(), so a negative prismDelay counts as 0.
    if (const int16_t d = settings().delay; d > 0) pc::delay(static_cast<unsigned>(d));
}

// Even steps draw in XOR, odd ones replace.
void lineModeFor(int16_t s) { SV_setlinemode(s % 2 == 0 ? 1 : 0); }

// n runs 1..5; the pointer lets pickPattern write the switches in setrec.
int16_t* patternSwitch(int n) {
    int16_t* const switches[5] = {&setrec.prismPattern1, &setrec.prismPattern2, &setrec.prismPattern3,
                                  &setrec.prismPattern4, &setrec.prismPattern5};
    return switches[n - 1];
}

// Pattern 4's moving ends: the start pair for c = 1..4 and one move.
void startEnds(int c, int16_t far, int16_t& a, int16_t& b) {
    // c 1 starts both ends at 0, c 2 at 0 and far, c 3 at far and 0, c 4 both at far.
    a = c <= 2 ? 0 : far;
    b = c % 2 == 1 ? 0 : far;
}

void moveEnds(int c, int16_t s, int16_t& a, int16_t& b) {
    // Cases 1 and 4 move both ends together, increasing or decreasing; cases 2 and 3 move them in
    // opposite directions, so the two lines cross midway through the sweep.
    switch (c) {
        case 1:
            b = static_cast<int16_t>(b + s);
            a = b;
            break;
        case 2:
            a = static_cast<int16_t>(a + s);
            b = static_cast<int16_t>(b - s);
            break;
        case 3:
            a = static_cast<int16_t>(a - s);
            b = static_cast<int16_t>(b + s);
            break;
        default:
            b = static_cast<int16_t>(b - s);
            a = b;
            break;
    }
}

// Pattern 1's colour walk: the colour just chosen takes the walking value,
// then every component moves and turns at its limits.
struct ColourWalk {
    int16_t top, bottom;
    int16_t value[3], step[3], dir[3];  // red, green, blue

    void setUp() {
        randomize();
        // top is kept at most 58 and bottom at least 4; each component starts at random(top) plus
        // its step.
        top = std::min<int16_t>(static_cast<int16_t>(random(58) + 32), 58);
        bottom = std::max<int16_t>(static_cast<int16_t>(random(5) + 4), 4);
        // Drawn in the order red, blue, green.
        for (int c : {0, 2, 1}) {
            step[c] = static_cast<int16_t>(random(3) + 1);
            value[c] = static_cast<int16_t>(random(top) + step[c]);
        }
        // A component below half of top starts rising; any other starts falling.
        for (int c = 0; c < 3; ++c) dir[c] = top / 2 > value[c] ? step[c] : static_cast<int16_t>(-step[c]);
    }
    void advance() {
        // The entry written is the current colsetting, so the colour just stepped to takes the
        // walk's present value before the walk moves.
        SV_setDAC(static_cast<uint16_t>(colsetting), static_cast<uint16_t>(value[0]), static_cast<uint16_t>(value[1]),
                  static_cast<uint16_t>(value[2]));
        for (int c = 0; c < 3; ++c) {
            // A component at or beyond a limit turns before it moves, so it can pass the limit by
            // at most one step.
            if (value[c] <= bottom)
                dir[c] = step[c];
            else if (value[c] >= top)
                dir[c] = static_cast<int16_t>(-step[c]);
            value[c] = static_cast<int16_t>(value[c] + dir[c]);
        }
    }
};

}  // namespace

Settings settings() {
    Settings s{};
    s.delay = inRange(setrec.prismDelay, 0, 32000);
    s.shiftRate = inRange(setrec.prismShiftRate, 1, 32000);
    s.maxStep = inRange(setrec.prismMaxStep, 2, 30);
    s.minStep = inRange(setrec.prismMinStep, 1, 10);
    // The minimum stays below the maximum: maxStep 2 with minStep 10 gives minStep 1.
    s.minStep = std::min<int16_t>(s.minStep, static_cast<int16_t>(s.maxStep - 1));
    s.repeatLimit = inRange(setrec.prismRepeatLimit, 1, 32000);
    s.clearAfter = inRange(setrec.prismClearAfter, 0, 32000);
    s.paletteDelay = inRange(setrec.paletteClearDelay, 0, 32000);
    return s;
}

void measureScreen() {
    xmax = static_cast<int16_t>(SV_xmax());
    ymax = static_cast<int16_t>(SV_ymax());
    xc = static_cast<int16_t>(xmax / 2);
    yc = static_cast<int16_t>(ymax / 2);
}

int16_t pickPattern() {
    for (int n = 1; n <= 5; ++n) *patternSwitch(n) = 0;
    previousPick = randomPickOtherThan(5, previousPick);
    *patternSwitch(previousPick) = 1;
    return previousPick;
}

int16_t drawStep() {
    const Settings s = settings();
    // Adding minStep lets the step pass maxStep, by up to minStep; fanStep caps this for pattern
    // 1.
    return static_cast<int16_t>(random(s.maxStep) + s.minStep);
}

int16_t fanStep(int16_t s, int16_t focalPoints) {
    s = std::min(s, settings().maxStep);
    // With one focal point the colour walk replaces the pause, and a step under 3 is raised to 3.
    if (focalPoints == 1 && s < 3) s = 3;
    return s;
}

void countRepetition(bool pattern3) {
    const Settings s = settings();
    shiftCounter = static_cast<int16_t>(shiftCounter + 1);
    // The shift count wraps to 1 and the clear count to 0 past 32000, so both stay within int16_t.
    if (shiftCounter > 32000) shiftCounter = 1;
    if (shiftCounter >= s.shiftRate) {
        shiftCounter = 0;
        palette = switchPalettes(palette, s.paletteDelay);
    }
    clearCounter = static_cast<int16_t>(clearCounter + 1);
    if (clearCounter > 32000) clearCounter = 0;
    if (s.clearAfter > 0 && clearCounter >= s.clearAfter) {
        clearCounter = 0;
        // Pattern 3 clears without the palette pause; startPalette then reinstalls the palette in
        // use.
        screenClear(pattern3 ? 0 : s.paletteDelay);
        startPalette(palette, 0);
    }
}

bool pattern4(int16_t s) {
    lineModeFor(s);
    int16_t a, b;
    // Vertical sweep: the ends run down or up the left and right edges.
    int c = random(4) + 1;
    startEnds(c, ymax, a, b);
    // With ymax 479 and s 8, d runs 0..464, which gives 59 pairs of lines from the centre; one
    // more pair follows at the final ends.
    for (int d = 0; d < ymax - s; d += s) {
        line(xc, yc, 0, a), line(xc, yc, xmax, b);
        colourStep(s);
        moveEnds(c, s, a, b);
        pause();
    }
    line(xc, yc, 0, a), line(xc, yc, xmax, b);
    // Input is polled only between the two sweeps and after them.
    if (showInterrupted()) return false;
    // Horizontal sweep along the top and bottom edges.
    c = random(4) + 1;
    startEnds(c, xmax, a, b);
    for (int d = 0; d < xmax - s; d += s) {
        line(xc, yc, a, 0), line(xc, yc, b, ymax);
        colourStep(s);
        moveEnds(c, s, a, b);
        pause();
    }
    line(xc, yc, a, 0), line(xc, yc, b, ymax);
    return !showInterrupted();
}

bool pattern1(int16_t s, int16_t focalPoints) {
    ColourWalk walk{};
    if (focalPoints == 1) walk.setUp();
    int16_t fx[3], fy[3];
    // Three focal points are always drawn, but only the first focalPoints of them get lines.
    for (int n = 0; n < 3; ++n) {
        fx[n] = random(xmax);
        fy[n] = random(ymax);
    }
    auto position = [&](int x, int y) {
        for (int n = 0; n < focalPoints; ++n) line(fx[n], fy[n], x, y);
        colourStep(s);
        if (focalPoints == 1)
            walk.advance();
        else
            pause();
    };
    // The positions run clockwise round the edges: along the top, down the right, back along the
    // bottom and up the left, with a poll after each edge.
    for (int d = 0; d < xmax; d += s) position(d, 0);
    if (showInterrupted()) return false;
    for (int d = 0; d < ymax; d += s) position(xmax, d);
    if (showInterrupted()) return false;
    for (int d = xmax; d > 0; d -= s) position(d, ymax);
    if (showInterrupted()) return false;
    for (int d = ymax; d > 0; d -= s) position(0, d);
    return !showInterrupted();
}

bool pattern2(int16_t s) {
    lineModeFor(s);
    // d grows by s, so the loop runs about n / s times: xres 640, yres 480 and s 4 give n 280 and
    // 70 iterations.
    const int n = (SV_xres() + SV_yres()) / s;
    // X1..X4 then Y1..Y4, with their velocities.
    int16_t p[8], v[8];
    // All eight positions start at the centre, X1..X4 for two vertical lines and Y1..Y4 for two
    // horizontal ones, and they move apart in pairs by s.
    const int16_t sign[8] = {-1, +1, +1, -1, -1, +1, +1, -1};
    for (int k = 0; k < 8; ++k) {
        p[k] = static_cast<int16_t>(k < 4 ? xmax / 2 : ymax / 2);
        v[k] = static_cast<int16_t>(sign[k] * s);
    }
    bool input = false;
    for (int d = 0; d < n && !input; d += s) {
        line(p[0], 0, p[1], ymax), line(p[2], 0, p[3], ymax);
        line(0, p[4], xmax, p[5]), line(0, p[6], xmax, p[7]);
        colourStep(s);
        for (int k = 0; k < 8; ++k)
            if (p[k] <= s) v[k] = s;
        for (int k = 0; k < 8; ++k)
            if (p[k] >= (k < 4 ? xmax : ymax) - s) v[k] = static_cast<int16_t>(-s);
        for (int k = 0; k < 8; ++k) p[k] = static_cast<int16_t>(p[k] + v[k]);
        // Input is polled on every iteration, and the pause runs only when none was found.
        input = showInterrupted();
        if (!input) pause();
    }
    SV_setlinemode(0);
    return !input && !showInterrupted();
}

bool pattern5(int16_t s) {
    // There are 4 to 15 rings; after each ring the rectangle shrinks by half a ring width on every
    // side.
    const int rings = random(12) + 4;
    const int dx = SV_xres() / rings, dy = SV_yres() / rings;
    const int px = random(static_cast<int16_t>(xmax - 1)) + 1, py = random(static_cast<int16_t>(ymax - 1)) + 1;
    int left = 0, top = 0, right = xmax, bottom = ymax;
    // One ray; inside an edge only the keyboard is looked at.
    auto ray = [&](int x, int y) {
        line(px, py, x, y);
        colourStep(s);
        pause();
        // Only a waiting key cuts an edge short; the full poll follows each ring.
        return !pc::kbhit();
    };
    for (int ring = 0; ring < rings; ++ring) {
        for (int d = left; d < right && ray(d, top); d += s) {
        }
        for (int d = top; d < bottom && ray(right, d); d += s) {
        }
        for (int d = right; d > left && ray(d, bottom); d -= s) {
        }
        for (int d = bottom; d > top && ray(left, d); d -= s) {
        }
        if (showInterrupted()) return false;
        bottom -= dy / 2, right -= dx / 2, left += dx / 2, top += dy / 2;
    }
    return !showInterrupted();
}

bool pattern3(int16_t s) {
    lineModeFor(s);
    // The first focal point stays at least 10 from the left and top edges; the second is the first
    // mirrored through the screen's far corner coordinates.
    int px = std::max<int>(random(static_cast<int16_t>(xmax / 2)), 10);
    int py = std::max<int>(random(static_cast<int16_t>(ymax / 2)), 10);
    int qx = xmax - px, qy = ymax - py;
    // Two fans at a time, one running coordinate up and the other down.
    auto sweep = [&](int16_t far, auto draw) {
        for (int d = 0, e = far; d < far - s; d += s, e -= s) {
            draw(d, e);
            colourStep(s);
            pause();
        }
    };
    sweep(ymax, [&](int d, int e) { line(px, py, xmax, d), line(qx, qy, 0, e); });
    sweep(xmax, [&](int d, int e) { line(px, py, e, ymax), line(qx, qy, d, 0); });
    SV_setlinemode(0);
    // The second half mirrors both points vertically and draws in replace mode.
    py = ymax - py, qy = ymax - qy;
    sweep(xmax, [&](int d, int e) { line(px, py, e, ymax), line(qx, qy, d, 0); });
    sweep(ymax, [&](int d, int e) { line(px, py, 0, e), line(qx, qy, xmax, d); });
    SV_setlinemode(0);
    return !showInterrupted();
}

bool runPattern(int n) {
    // Runs 1 to repeatLimit repetitions, each with its own step.
    const int16_t repetitions = static_cast<int16_t>(random(settings().repeatLimit) + 1);
    bool going = true;
    for (int16_t r = 0; r < repetitions && going; ++r) {
        int16_t s = drawStep();
        switch (n) {
            case 1: {
                const int16_t k = static_cast<int16_t>(random(3) + 1);
                going = pattern1(fanStep(s, k), k);
                break;
            }
            case 2:
                going = pattern2(s);
                break;
            case 3:
                going = pattern3(s);
                break;
            case 4:
                going = pattern4(s);
                break;
            default:
                going = pattern5(s);
                break;
        }
        if (!going) break;
        countRepetition(n == 3);
        // Pattern 4 polls again after its counters, and its line mode is reset after the last
        // repetition.
        if (n == 4) going = !showInterrupted();
    }
    if (n == 4) SV_setlinemode(0);
    return going;
}

}  // namespace prism

int newPrism() {
    using namespace prism;
    modeselector(showScreenMode(setrec.prismScreenMode));
    randomize();
    measureScreen();
    colsetting = 1;
    act = 0;
    SV_setlinewidth(1);
    // The run starts from a random palette 1..9, and the pick history restarts at 1 so the first
    // random pick is some other pattern.
    palette = switchPalettes(static_cast<int16_t>(random(9) + 1), 0);
    previousPick = 1;
    shiftCounter = clearCounter = 0;

    while (!showInterrupted()) {
        if (setrec.prismRandom == 1) pickPattern();
        bool going = true;
        for (int n : {4, 1, 2, 5, 3}) {
            if (*patternSwitch(n) == 1) going = runPattern(n);
            // A pass stops early on a failed pattern, a non-zero act or a waiting key; the outer
            // loop ends only on the first two.
            if (!going || act != 0 || pc::kbhit()) break;
        }
        if (!going || act != 0) break;
    }
    SV_setlinemode(0);
    endShow();
    return 0;
}
