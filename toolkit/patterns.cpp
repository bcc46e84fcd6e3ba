/*
 * Draws the shows' screen-filling figures: scattered pixels and small shapes, line webs and
 * brackets, circle clusters, ellipse fans, hexagons, line sweeps and byte-image stamps. Each
 * public function reads the screen size once through screen() and draws through small wrappers
 * that cast to the SV types. Colour comes mostly from the global colsetting, which each step
 * advances. Pauses come from setrec.menagerieDelay or a delay argument. squarePat1 and linePat1
 * set the line mode they change back to 0 before returning, and putPattern1 draws whatever picture
 * the byte-image loader left in screendata_buffer.
 */
#include "toolkit/patterns.h"

#include "config/config.h"
#include "draw/sv.h"
#include "runner/runner.h"
#include "toolkit/byteimages.h"
#include "toolkit/showframe.h"

namespace {

// The screen as the primitives see it, read at their entry.
struct Screen {
    // e and f are half of xmax and ymax, the centre that most figures are built around.
    int xmax, ymax, e, f;
};

Screen screen() {
    const int xmax = SV_xmax(), ymax = SV_ymax();
    return {xmax, ymax, xmax / 2, ymax / 2};
}

int16_t rnd(int n) { return random(static_cast<int16_t>(n)); }

// 254 or more becomes 1.
void advanceColour() { colsetting = colsetting >= 254 ? 1 : static_cast<int16_t>(colsetting + 1); }

void stepPause() {
    if (setrec.menagerieDelay > 0) pc::delay(static_cast<unsigned>(setrec.menagerieDelay));
}

void line(int x1, int y1, int x2, int y2, int c) {
    SV_line(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2), static_cast<int16_t>(y2),
            static_cast<uint16_t>(c));
}

void rectangle(int x1, int y1, int x2, int y2, int c) {
    SV_rectangle(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2), static_cast<int16_t>(y2),
                 static_cast<uint16_t>(c));
}

void circle(int x, int y, int r, int c) {
    SV_circle(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(r), static_cast<uint16_t>(c));
}

// The colour one up, 1 again after 255 (the figures that count a colour of
// their own past the top of the palette).
int nextColour(int c) { return c >= 255 ? 1 : c + 1; }

// --- pixelPat1 -------------------------------------------------------------------------------

void scatterPixels(const Screen& s) {
    // random(10240) + 1024 pixels at random places, each in the next colour.
    const int n = rnd(10240) + 1024;
    for (int i = 0; i < n; ++i) {
        const int16_t x = rnd(s.xmax), y = rnd(s.ymax);
        SV_writepixel(x, y, static_cast<uint16_t>(colsetting));
        advanceColour();
    }
}

void smallFigures(const Screen& s, int type) {
    const int count = rnd(512) + 512;
    // Only type 3 uses rings and only type 4 uses radius; type 2 draws framed rectangles 8 wide
    // and 6 high.
    const int rings = type == 3 ? rnd(4) + 2 : 0;
    const int radius = type == 4 ? rnd(4) + 2 : 0;
    for (int i = 0; i < count; ++i) {
        const int x = rnd(s.xmax - 8) + 8;
        const int y = rnd(s.ymax - 6) + 6;
        if (type == 2) {
            SV_framedrect(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + 8),
                          static_cast<int16_t>(y + 6), static_cast<uint16_t>(colsetting / 2),
                          static_cast<uint16_t>(colsetting));
            // Type 2 keeps its own cycle and goes back to 2 once colsetting reaches 253.
            colsetting = static_cast<int16_t>(colsetting + 1);
            if (colsetting >= 253) colsetting = 2;
        } else if (type == 3) {
            // Type 3 draws circles of radius 0 upward, raising the colour by 3 before each and by
            // 1 after the set. With 4 rings the colour moves 13 per figure, and it starts again at
            // 1 once it reaches 236.
            for (int k = 0; k < rings; ++k) {
                colsetting = static_cast<int16_t>(colsetting + 3);
                circle(x, y, k, colsetting);
            }
            colsetting = static_cast<int16_t>(colsetting + 1);
            if (colsetting >= 236) colsetting = 1;
        } else {
            circle(x, y, radius, colsetting);
            advanceColour();
        }
        stepPause();
    }
}

// --- squarePat1 ------------------------------------------------------------------------------

struct Point {
    int x, y;
};

// The eight lines of a web step: anchors A, B, C, D to the moving points.
void webStep(Point a, Point b, Point c, Point d, Point p, Point q, Point r, Point s) {
    // All eight lines of a step share one colour, read before the colour advances.
    const int k = colsetting;
    line(a.x, a.y, p.x, p.y, k);
    line(b.x, b.y, p.x, p.y, k);
    line(a.x, a.y, q.x, q.y, k);
    line(c.x, c.y, q.x, q.y, k);
    line(d.x, d.y, r.x, r.y, k);
    line(c.x, c.y, r.x, r.y, k);
    line(d.x, d.y, s.x, s.y, k);
    line(b.x, b.y, s.x, s.y, k);
    advanceColour();
    stepPause();
}

void webFromCentre(const Screen& s) {
    const int g = rnd(s.e / 2), h = rnd(s.f / 2);
    // A and D sit on the vertical centre line, h from the top and from the bottom. B and C sit on
    // the horizontal centre line, g from the left and from the right.
    const Point a{s.e, h}, b{g, s.f}, c{s.xmax - g, s.f}, d{s.e, s.ymax - h};
    // The moving points start at the centre. q's row is ymax - f, which is one more than f when
    // ymax is odd.
    Point p{s.e, s.f}, q{s.e, s.ymax - s.f}, r{s.e, s.f}, t{s.e, s.f};
    // Each limit is either g or h or the screen edge, chosen by random(2).
    const int xLimit = rnd(2) == 0 ? g : 0;
    const int yLimit = rnd(2) == 0 ? h : 0;
    // The points spread diagonally one pixel per step. From a centre of (319, 239) with both
    // limits at 0 this takes 239 steps before p.y reaches 0.
    while (p.x > xLimit && p.y > yLimit) {
        webStep(a, b, c, d, p, q, r, t);
        p = {p.x - 1, p.y - 1};
        q = {q.x + 1, q.y - 1};
        r = {r.x + 1, r.y + 1};
        t = {t.x - 1, t.y + 1};
    }
}

void webFromCorners(const Screen& s) {
    // g and h are at least e/6 and f/6, so the anchors stay away from the edges.
    const int g = rnd(s.e / 3) + s.e / 6, h = rnd(s.f / 3) + s.f / 6;
    const Point a{s.e, h}, b{g, s.f}, c{s.xmax - g, s.f}, d{s.e, s.ymax - h};
    Point p{0, 0}, q{s.xmax, 0}, r{s.xmax, s.ymax}, t{0, s.ymax};
    // The corner points walk inward until p reaches g and h or, by random(2), the centre lines.
    const int xLimit = rnd(2) == 0 ? g : s.e;
    const int yLimit = rnd(2) == 0 ? h : s.f;
    while (p.x < xLimit && p.y < yLimit) {
        webStep(a, b, c, d, p, q, r, t);
        p = {p.x + 1, p.y + 1};
        q = {q.x - 1, q.y + 1};
        r = {r.x - 1, r.y - 1};
        t = {t.x + 1, t.y - 1};
    }
}

void cornerBrackets(const Screen& s) {
    const int brackets = rnd(8) + 3;
    for (int n = 0; n < brackets; ++n) {
        // The line mode is drawn afresh for each bracket set.
        SV_setlinemode(rnd(2));
        int j = rnd(s.e / 2), k = rnd(s.f / 2);
        const int right = j + rnd(s.xmax / 10) + s.xmax / 10;
        const int lower = k + rnd(s.ymax / 10) + s.ymax / 8;
        // l and h mirror j and k from the right and bottom edges, so the four L shapes face the
        // four corners.
        int l = s.xmax - j, h = s.ymax - k;
        // Each step moves the L corners one pixel diagonally inward. The set ends once j passes
        // right or k passes lower.
        while (j <= right && k <= lower) {
            const int c = colsetting;
            line(j, k, right, k, c);
            line(j, k, j, lower, c);
            line(l, k, s.xmax - right, k, c);
            line(l, k, l, lower, c);
            line(l, h, s.xmax - right, h, c);
            line(l, h, l, s.ymax - lower, c);
            line(j, h, right, h, c);
            line(j, h, j, s.ymax - lower, c);
            advanceColour();
            stepPause();
            ++j, ++k, --l, --h;
        }
    }
}

void growingRectangles(const Screen& s) {
    const int rounds = rnd(4) + 3;
    for (int n = 0; n < rounds; ++n) {
        SV_setlinemode(rnd(2));
        const int g = rnd(5) + 1;
        int left = rnd(s.e / g);
        int right = left + rnd(s.xmax / 10) + s.xmax / 20;
        int top = rnd(s.f / g);
        // The rectangles start as flat bars (bottom equals top) and grow one pixel each way per
        // step. The four copies mirror each other about the centre.
        int bottom = top;
        int minX = rnd(s.e / 10);
        // A drawn minimum left of left is replaced by 1, and the same holds for minY against top.
        if (minX < left) minX = 1;
        int minY = rnd(s.f / 8);
        if (minY < top) minY = 1;
        while (left > 0 && top > 0 && left > minX && top > minY) {
            const int c = colsetting;
            rectangle(left, top, right, bottom, c);
            rectangle(s.xmax - right, top, s.xmax - left, bottom, c);
            rectangle(left, s.ymax - bottom, right, s.ymax - top, c);
            rectangle(s.xmax - right, s.ymax - bottom, s.xmax - left, s.ymax - top, c);
            --left, --top, ++right, ++bottom;
            // The colour moves 10 per step and goes back to 1 from 244 or more.
            colsetting = colsetting >= 244 ? 1 : static_cast<int16_t>(colsetting + 10);
            stepPause();
        }
    }
}

// --- linePat1 --------------------------------------------------------------------------------
// The sweeps' moving points can leave the screen in the smaller modes (and
// the fan's circles grow past its edges), so every point drawn is kept on
// the screen and every circle's radius shrunk to fit.

enum class Form { Lines = 1, Rectangles = 2, Circles = 3 };

struct Sweep {
    Screen s;
    Form form;
    bool drawsNothing = false;  // the repeated fans draw lines or rectangles only

    // Clamps each coordinate to 0..xmax and 0..ymax.
    Point onScreen(int x, int y) const { return {std::clamp(x, 0, s.xmax), std::clamp(y, 0, s.ymax)}; }

    void segment(int x1, int y1, int x2, int y2) const {
        if (drawsNothing) return;
        const Point a = onScreen(x1, y1), b = onScreen(x2, y2);
        if (form == Form::Rectangles)
            rectangle(a.x, a.y, b.x, b.y, colsetting);
        else
            line(a.x, a.y, b.x, b.y, colsetting);
    }

    void ring(int x, int y, int r) const {
        const Point c = onScreen(x, y);
        // The radius shrinks to the clamped centre's distance from the nearest edge; a centre of
        // (10, 200) with r 30 draws radius 10. A negative r draws nothing.
        r = std::min({r, c.x, c.y, s.xmax - c.x, s.ymax - c.y});
        if (r >= 0) circle(c.x, c.y, r, colsetting);
    }
};

// One fan step: from B (e, y) to A (x, f), or a circle between them.
void fanStep(const Sweep& w, int x, int y, int m) {
    // The colour moves before drawing, so after a reset to 1 the first step draws colour 2.
    advanceColour();
    if (w.form == Form::Circles && !w.drawsNothing)
        w.ring((w.s.e + x) / 2, (w.s.f + y) / 2, m);
    else
        w.segment(w.s.e, y, x, w.s.f);
}

// The forward and back sweeps of a fan whose point A runs from h to
// xmax - h and back, m the radius of its circles; returns where A and B
// ended.
void fanSweeps(const Sweep& w, int h, int m, int& x, int& y) {
    const Screen& s = w.s;
    x = h;
    y = s.f;
    // A moves 2 right per step from h to xmax - h. While A is left of the centre, B's y falls by 1
    // and m grows; after that, y rises and m shrinks. With h 100 and xmax 639, x takes 100, 102 …
    // 538, which is 220 steps.
    while (x <= s.xmax - h) {
        fanStep(w, x, y, m);
        m += x < s.e ? 1 : -1;
        y += x < s.e ? -1 : 1;
        x += 2;
        stepPause();
    }
    // The back sweep restarts the colour at 1 and walks A back to h, undoing the forward changes.
    colsetting = 1;
    while (x >= h) {
        fanStep(w, x, y, m);
        m += x > s.e ? 1 : -1;
        y += x > s.e ? 1 : -1;
        x -= 2;
        stepPause();
    }
}

// The forward and back sweeps of a diamond: A runs from (s, v) to the right
// column and back along a diagonal while B swings about the centre.
// Nested diamonds start each sweep from colour 1 again.
void diamondSweeps(const Sweep& w, int start, int v, int rightColumn, bool restartColour, int& ax, int& ay, int& bx,
                   int& by) {
    const Screen& s = w.s;
    ax = start, ay = v, bx = s.e, by = s.f;
    auto followB = [&] {
        // B moves by (-1, -1) while A is at or left of the centre column and by (+1, +1) after it.
        const int d = ax <= s.e ? -1 : 1;
        bx += d;
        by += d;
    };
    while (ax < rightColumn) {
        advanceColour();
        w.segment(ax, ay, bx, by);
        // Forward, A moves one column right and one row up per step; the back sweep retraces the
        // same diagonal.
        ++ax, --ay;
        followB();
        stepPause();
    }
    if (restartColour) colsetting = 1;
    while (ax > start) {
        advanceColour();
        w.segment(ax, ay, bx, by);
        --ax, ++ay;
        followB();
        stepPause();
    }
}

void diamondStart(const Screen& s, int h, int& start, int& v) {
    // The start goes at column h on the diagonal x + y = e + f when that row is on the screen,
    // otherwise at column e - f on the bottom row. With e 319 and f 239, h 50 would need row 508
    // and gives (80, 479) on a 479-row screen; h 200 gives (200, 358).
    if (s.f + s.e - h <= s.ymax) {
        start = h;
        v = s.f + s.e - h;
    } else {
        start = s.e - s.f;
        v = s.ymax;
    }
}

void crossingLines(const Screen& s, bool horizontal) {
    SV_setlinemode(1);
    // Rounds run from d = random(5) + 2 down to 1. h is drawn from the span divided by d, so later
    // rounds can reach further in.
    for (int d = rnd(5) + 2; d >= 1; --d) {
        const int h = rnd((horizontal ? s.xmax : s.ymax) / d);
        const int n = rnd(20) + 10;
        for (int i = 0; i < n; ++i) {
            if (horizontal) {
                const int y = rnd(s.ymax);
                // Each line joins a point to its mirror image through the centre, so every line
                // crosses the centre: (50, 100) to (589, 379) on a 639 by 479 screen.
                line(h, y, s.xmax - h, s.ymax - y, colsetting);
            } else {
                const int x = rnd(s.xmax);
                line(x, h, s.xmax - x, s.ymax - h, colsetting);
            }
            advanceColour();
            stepPause();
        }
    }
}

}  // namespace

int pixelPat1(int16_t type) {
    const Screen s = screen();
    // Type 0 becomes random(4) + 1; other types outside 1..4 draw nothing.
    if (type == 0) type = static_cast<int16_t>(random(4) + 1);
    if (type == 1)
        scatterPixels(s);
    else if (type >= 2 && type <= 4)
        smallFigures(s, type);
    return 0;
}

int squarePat1(int16_t type) {
    const Screen s = screen();
    if (type == 0) type = static_cast<int16_t>(random(4) + 1);
    SV_setlinemode(1);
    // Webs get a random line style, while brackets and rectangles get style 0; mode and style are
    // both set back to 0 at the end.
    SV_setlinestyle(static_cast<uint16_t>(type <= 2 ? random(8) : 0));
    switch (type) {
        case 1:
            webFromCentre(s);
            break;
        case 2:
            webFromCorners(s);
            break;
        case 3:
            cornerBrackets(s);
            break;
        case 4:
            growingRectangles(s);
            break;
        default:
            break;
    }
    SV_setlinemode(0);
    SV_setlinestyle(0);
    return 0;
}

int circlePat1(int16_t xc, int16_t yc, int16_t r, int16_t count, int16_t colour, int16_t delay, int16_t type) {
    const Screen s = screen();
    if (type == 0) type = static_cast<int16_t>(random(6) + 1);
    // c starts at most 255 - count. x moves so that the outer circle, radius + count, stays on the
    // screen: x 630 with count 10 and r 20 on xmax 639 becomes 609. A y too low instead shrinks
    // the radius by count and sets y = ymax - radius - count.
    int x = xc, y = yc, radius = r, c = std::min<int>(colour, 255 - count);
    if (x + count + radius > s.xmax)
        x = s.xmax - count - radius;
    else if (x - count - radius < 0)
        x = count + radius;
    if (y + count + radius > s.ymax) {
        radius = std::max(radius - count, 0);
        y = s.ymax - radius - count;
    } else if (y - count - radius < 0) {
        y = count + radius;
    }
    // Types 1..3 add one set of four satellite circles. Types 4, 5 and 6 combine two sets: 4 the
    // first two, 5 the first and third, 6 the last two.
    const bool groupOne = type == 1 || type == 4 || type == 5;
    const bool groupTwo = type == 2 || type == 4 || type == 6;
    const bool groupThree = type == 3 || type == 5 || type == 6;
    // Draws a circle of radius n + radius/2 at each offset from (x, y), each in the next colour,
    // moving the shared c.
    auto four = [&](int n, const int(&offsets)[4][2]) {
        for (const auto& o : offsets) {
            circle(x + o[0], y + o[1], n + radius / 2, c);
            c = nextColour(c);
        }
    };
    const int half = radius / 2, quarter = radius / 4, third = radius / 3;
    const int around[4][2] = {{0, -half}, {half, 0}, {0, half}, {-half, 0}};
    const int near[4][2] = {{0, -quarter}, {quarter, 0}, {0, quarter}, {-quarter, 0}};
    const int diagonal[4][2] = {{-third, -third}, {third, -third}, {-third, third}, {third, third}};
    // Counting n down draws the widest ring first. A ring with all its satellites uses up to 13
    // colours, with nextColour wrapping past 255 to 1.
    for (int n = count; n >= 1; --n) {
        circle(x, y, radius + n, c);
        c = nextColour(c);
        if (groupOne) four(n, around);
        if (groupTwo) four(n, near);
        if (groupThree) four(n, diagonal);
        if (delay > 0) pc::delay(static_cast<unsigned>(delay));
    }
    return 0;
}

int drawSliceEllipse(int16_t xc, int16_t yc, int16_t slice, int16_t groups, int16_t count, int16_t colour) {
    const Screen s = screen();
    int base = std::min<int>(colour, 253);
    colsetting = static_cast<int16_t>(base);
    // l is slice tenths of xmax. xmax 639 with slice 2 gives l = 127.8 and span of about 243.4.
    const float l = static_cast<float>(slice) * (static_cast<float>(s.xmax) / 10.0f);
    // The width the flattest ellipse spans; a slice at the full width
    // would leave nothing to divide by.
    const float span = std::max((static_cast<float>(s.xmax) - l) / 2.1f, 1.0f);
    float aspect = 1.0f / span;
    float radius = 1.0f;
    // Each of the groups - count rounds draws count ellipses, with the radius rising by 1 and the
    // aspect doubling each time; groups not above count draws nothing. A key ends the figure
    // between rounds.
    for (int round = 0; round < groups - count; ++round) {
        for (int k = 0; k < count; ++k) {
            advanceColour();
            SV_ellipse(xc, yc, static_cast<int16_t>(radius), static_cast<uint16_t>(colsetting), aspect);
            aspect *= 2.0f;
            radius += 1.0f;
        }
        if (pc::kbhit()) return 0;
        // The next round restarts at radius round + 2 with aspect radius / span, and the base
        // colour moves one up.
        radius = static_cast<float>(round + 2);
        aspect = radius / span;
        base = base > 253 ? 1 : base + 1;
        colsetting = static_cast<int16_t>(base);
    }
    return 0;
}

int drawHexagon(int16_t xc, int16_t yc, int16_t colour, int16_t size, int16_t step, int16_t delay) {
    const Screen s = screen();
    // A step below 1 would never reach the size.
    const int stride = std::max<int>(step, 1);
    // c starts at most 255 - stride. The centre moves, as in circlePat1, so that stride + size
    // stays on the screen.
    int c = std::min<int>(colour, 255 - stride);
    int x = xc, y = yc;
    if (x + stride + size > s.xmax)
        x = s.xmax - stride - size;
    else if (x - stride - size < 0)
        x = stride + size;
    if (y + stride + size > s.ymax)
        y = s.ymax - stride - size;
    else if (y - stride - size < 0)
        y = stride + size;
    int top = y, bottom = y, left = x, right = x;
    // Each pass draws a hexagon with vertices straight above and below (x, y) and vertical sides
    // t/2 above and below y, then grows it by stride. Size 30 with stride 10 draws three, at t 0,
    // 10 and 20.
    for (int t = 0; t < size; t += stride) {
        const int16_t points[14] = {
            static_cast<int16_t>(x),         static_cast<int16_t>(top),    static_cast<int16_t>(right),
            static_cast<int16_t>(y - t / 2), static_cast<int16_t>(right),  static_cast<int16_t>(y + t / 2),
            static_cast<int16_t>(x),         static_cast<int16_t>(bottom), static_cast<int16_t>(left),
            static_cast<int16_t>(y + t / 2), static_cast<int16_t>(left),   static_cast<int16_t>(y - t / 2),
            static_cast<int16_t>(x),         static_cast<int16_t>(top),
        };
        // The seventh point repeats the first, which closes the outline.
        SV_drawpoly(7, points);
        c = c >= 254 ? 1 : c + 1;
        // The colour for the next hexagon is set after this one is drawn.
        SV_setcolor(static_cast<uint16_t>(c));
        if (delay > 0) pc::delay(static_cast<unsigned>(delay));
        top -= stride, left -= stride, bottom += stride, right += stride;
    }
    return 0;
}

int linePat1(int16_t type, int16_t form) {
    const Screen s = screen();
    if (type == 0) type = static_cast<int16_t>(random(6) + 1);
    // Form 0 chooses lines or rectangles only, so circles need form 3. Outside type 2, forms other
    // than 2 and 3 draw lines.
    if (form == 0) form = static_cast<int16_t>(random(2) + 1);
    Sweep w{s, static_cast<Form>(form)};
    // q bounds the starting column of the fans and diamonds to the left quarter.
    const int q = s.e / 2;
    switch (type) {
        case 1: {
            const int h = rnd(q);
            colsetting = 1;
            SV_setlinemode(rnd(2));
            const int m = rnd(4) + 1;
            int x, y;
            fanSweeps(w, h, m, x, y);
            // Only the lines form gets the closing line from B to A's last place.
            if (w.form == Form::Lines) w.segment(s.e, y, x, s.f);
            break;
        }
        case 2: {
            int h = rnd(q);
            colsetting = 1;
            // For circles and other forms the repeated fans draw nothing and only move the colour
            // and pause.
            w.drawsNothing = w.form != Form::Lines && w.form != Form::Rectangles;
            // There are e/10 fans, each starting e/10 further right; a key stops them between
            // fans.
            for (int round = 0; round < s.e / 10; ++round) {
                int x, y;
                fanSweeps(w, h, 0, x, y);
                colsetting = 1;
                h += s.e / 10;
                if (pc::kbhit()) break;
            }
            break;
        }
        case 3:
            crossingLines(s, true);
            break;
        case 4:
            crossingLines(s, false);
            break;
        case 5: {
            SV_setlinemode(1);
            colsetting = 1;
            int start, v, ax, ay, bx, by;
            diamondStart(s, rnd(q), start, v);
            // A turns at xmax - start, the mirror of its start. The last line is then drawn as a
            // line even in the rectangles form.
            diamondSweeps(w, start, v, s.xmax - start, false, ax, ay, bx, by);
            w.form = Form::Lines;
            w.segment(ax, ay, bx, by);
            break;
        }
        case 6: {
            colsetting = 1;
            int start, v;
            diamondStart(s, rnd(q), start, v);
            // Each nested diamond moves start right and v and the right column inward by c, a
            // tenth of span. Span 239 gives c 23 and ten diamonds, while a span under 10 gives c 0
            // and none.
            int span = s.e - start, rightColumn = s.xmax - start;
            const int c = span / 10;
            w.form = Form::Lines;
            for (int round = 0; round < c && span >= c; ++round) {
                int ax, ay, bx, by;
                diamondSweeps(w, start, v, rightColumn, true, ax, ay, bx, by);
                colsetting = 1;
                span -= c, v -= c, rightColumn -= c, start += c;
            }
            break;
        }
        default:
            break;
    }
    // Line width and mode go back to 1 and 0 for the code that draws next.
    SV_setlinewidth(1);
    SV_setlinemode(0);
    return 0;
}

int putPattern1(int16_t x, int16_t y, int16_t placement) {
    // Placement 1 keeps the whole stamp on the screen, and 2 draws where asked with clipping; any
    // other value picks one of the two by random(2).
    if (placement != 1 && placement != 2) placement = static_cast<int16_t>(random(2) + 1);
    int px = x, py = y;
    if (placement == 1) {
        const int xmax = SV_xmax(), ymax = SV_ymax();
        if (px < 1) px = 1;
        // With xmax 639, x 620 becomes 606, so the 33 columns end at 638.
        if (px >= xmax - kStampSide) px = xmax - kStampSide;
        if (py < 1) py = 1;
        if (py >= ymax - kStampSide) py = ymax - kStampSide;
    }
    putStampClipped(screendata_buffer, px, py, 0);
    if (setrec.menagerieDelay >= 1) pc::delay(static_cast<unsigned>(setrec.menagerieDelay));
    return 0;
}
