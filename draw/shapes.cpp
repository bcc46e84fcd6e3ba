// Pixels, lines, rectangles, fills, circles, ellipses, images and patterns.
//
// Everything is clipped to the page: a figure is rasterised exactly as if the
// screen were unbounded and only its on-screen pixels are touched. Lines and
// outlines jump straight to the first step that can reach the screen, so a
// figure far off the page costs no more than the part that is on it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "draw/state.h"
#include "draw/svga.h"

using draw::detail::kit;
using draw::detail::presented;
using draw::detail::Surface;
using draw::detail::surface;

namespace {

bool onScreen(const Surface& s, int x, int y) {
    return static_cast<unsigned>(x) < static_cast<unsigned>(s.width) &&
           static_cast<unsigned>(y) < static_cast<unsigned>(s.height);
}

// --- Lines --------------------------------------------------------------------
//
// A line is walked along its major axis (x when |dx| >= |dy|, else y) from the
// end with the smaller y. Step i sits at major offset i and minor offset k(i),
// Bresenham's choice: k(i) = floor((2 i dmin + dmaj - 1) / (2 dmaj)), which is
// what the incremental rule (advance the minor axis when the error term is
// above 0) gives, so a clipped walk can start at any step.

struct LineWalk {
    int64_t dmaj = 0, dmin = 0;
    int majorStart = 0, majorStep = 1;  // major coordinate of step i: majorStart + i * majorStep
    int minorStart = 0, minorStep = 1;  // minor coordinate: minorStart + k(i) * minorStep
    bool xMajor = true;

    int64_t k(int64_t i) const { return dmaj == 0 ? 0 : (2 * i * dmin + dmaj - 1) / (2 * dmaj); }
    // Error term after step i: the minor axis advances when it is above 0.
    int64_t error(int64_t i) const { return 2 * (i + 1) * dmin - (2 * k(i) + 1) * dmaj; }
};

LineWalk makeWalk(int xa, int ya, int xb, int yb) {
    if (yb < ya) {
        std::swap(xa, xb);
        std::swap(ya, yb);
    }
    LineWalk w;
    const int64_t adx = xb > xa ? int64_t{xb} - xa : int64_t{xa} - xb;
    const int64_t dy = int64_t{yb} - ya;
    const int sx = xb < xa ? -1 : 1;
    w.xMajor = adx >= dy;
    w.dmaj = w.xMajor ? adx : dy;
    w.dmin = w.xMajor ? dy : adx;
    w.majorStart = w.xMajor ? xa : ya;
    w.majorStep = w.xMajor ? sx : 1;
    w.minorStart = w.xMajor ? ya : xa;
    w.minorStep = w.xMajor ? 1 : sx;
    return w;
}

// Narrows [ia, ib] to the steps whose coordinate start + i * step lies in 0..limit.
void clampSteps(int64_t start, int step, int64_t limit, int64_t& ia, int64_t& ib) {
    if (step > 0) {
        ia = std::max(ia, -start);
        ib = std::min(ib, limit - start);
    } else {
        ia = std::max(ia, start - limit);
        ib = std::min(ib, start);
    }
}

// Narrows [ia, ib] to the steps whose minor coordinate lies in 0..limit; k(i)
// never decreases, so both ends are found by bisection.
void clampMinor(const LineWalk& w, int64_t limit, int64_t& ia, int64_t& ib) {
    int64_t kLo = -w.minorStart, kHi = limit - w.minorStart;
    if (w.minorStep < 0) {
        kLo = w.minorStart - limit;
        kHi = w.minorStart;
    }
    auto firstWith = [&](auto pred) {
        int64_t lo = ia, hi = ib + 1;
        while (lo < hi) {
            const int64_t mid = lo + (hi - lo) / 2;
            if (pred(w.k(mid)))
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    };
    const int64_t first = firstWith([&](int64_t k) { return k >= kLo; });
    const int64_t last = firstWith([&](int64_t k) { return k > kHi; }) - 1;
    ia = first;
    ib = last;
}

// Width 1, solid: one pixel per step, no checks inside the loop.
template <bool Xor>
void walkThin(const Surface& s, const LineWalk& w, int64_t ia, int64_t ib, uint8_t c) {
    const ptrdiff_t pitch = s.width;
    const ptrdiff_t majorDelta = w.xMajor ? w.majorStep : pitch;
    const ptrdiff_t minorDelta = w.xMajor ? pitch : w.minorStep;
    const int64_t k0 = w.k(ia);
    const int64_t major = w.majorStart + ia * w.majorStep;
    const int64_t minor = w.minorStart + k0 * w.minorStep;
    const int64_t x = w.xMajor ? major : minor, y = w.xMajor ? minor : major;
    ptrdiff_t off = static_cast<ptrdiff_t>(y) * pitch + static_cast<ptrdiff_t>(x);
    int64_t e = w.error(ia);
    const int64_t up = 2 * w.dmin, down = 2 * w.dmaj;
    uint8_t* base = s.base;
    if (!Xor && w.dmin == 0 && w.xMajor) {  // horizontal: one run
        const ptrdiff_t n = static_cast<ptrdiff_t>(ib - ia + 1);
        std::memset(base + (w.majorStep > 0 ? off : off - n + 1), c, static_cast<size_t>(n));
        return;
    }
    for (int64_t i = ia; i <= ib; ++i) {
        if (Xor)
            base[off] ^= c;
        else
            base[off] = c;
        if (e > 0) {
            off += minorDelta;
            e -= down;
        }
        e += up;
        off += majorDelta;
    }
}

void plotRun(const Surface& s, bool xMajor, int64_t major, int64_t minor, int h, uint8_t c, bool xorMode) {
    if (xMajor) {  // column `major`, rows minor - h .. minor + h
        const int64_t y0 = std::max<int64_t>(minor - h, 0), y1 = std::min<int64_t>(minor + h, s.height - 1);
        for (int64_t y = y0; y <= y1; ++y) {
            uint8_t& p = s.row(static_cast<int>(y))[major];
            p = xorMode ? static_cast<uint8_t>(p ^ c) : c;
        }
    } else {  // row `major`, columns minor - h .. minor + h
        const int64_t x0 = std::max<int64_t>(minor - h, 0), x1 = std::min<int64_t>(minor + h, s.width - 1);
        if (x0 > x1) return;
        uint8_t* row = s.row(static_cast<int>(major));
        if (!xorMode) {
            std::memset(row + x0, c, static_cast<size_t>(x1 - x0 + 1));
        } else {
            for (int64_t x = x0; x <= x1; ++x) row[x] ^= c;
        }
    }
}

void drawLine(const Surface& s, int xa, int ya, int xb, int yb, uint8_t c) {
    const LineWalk w = makeWalk(xa, ya, xb, yb);
    const bool xorMode = kit.lineMode != 0;
    const int h = kit.lineWidth >> 1;
    const uint32_t pattern = kit.stylePattern;
    int64_t ia = 0, ib = w.dmaj;
    clampSteps(w.majorStart, w.majorStep, (w.xMajor ? s.width : s.height) - 1, ia, ib);
    if (ia > ib) return;
    if (h == 0 && pattern == 0xFFFFFFFF) {
        clampMinor(w, (w.xMajor ? s.height : s.width) - 1, ia, ib);
        if (ia > ib) return;
        if (xorMode)
            walkThin<true>(s, w, ia, ib, c);
        else
            walkThin<false>(s, w, ia, ib, c);
        return;
    }
    int64_t k = w.k(ia), e = w.error(ia);
    for (int64_t i = ia; i <= ib; ++i) {
        if (pattern & (0x80000000u >> (i & 31)))
            plotRun(s, w.xMajor, w.majorStart + i * w.majorStep, w.minorStart + k * w.minorStep, h, c, xorMode);
        if (e > 0) {
            ++k;
            e -= 2 * w.dmaj;
        }
        e += 2 * w.dmin;
    }
}

void drawRectangle(const Surface& s, int x1, int y1, int x2, int y2, uint8_t c) {
    const int h = kit.lineWidth >> 1;
    drawLine(s, std::max(x1 - h, 0), y1, x2 + h, y1, c);
    drawLine(s, x1, y1 + 1 + h, x1, y2 + h, c);
    drawLine(s, x1 + 1 + h, y2, x2 + h, y2, c);
    drawLine(s, x2, y2 - 1 - h, x2, y1 + 1 + h, c);
}

// --- Circles and ellipses -------------------------------------------------------

bool boxOffScreen(const Surface& s, int64_t xc, int64_t yc, int64_t rx, int64_t ry) {
    return xc + rx < 0 || xc - rx >= s.width || yc + ry < 0 || yc - ry >= s.height;
}

void plot(const Surface& s, int64_t x, int64_t y, uint8_t c) {
    if (x >= 0 && x < s.width && y >= 0 && y < s.height) s.row(static_cast<int>(y))[x] = c;
}

// Midpoint circle, eight-way symmetric, while the octant's y is not below its x.
void circleOutline(const Surface& s, int64_t xc, int64_t yc, int64_t r, uint8_t c) {
    if (boxOffScreen(s, xc, yc, r, r)) return;
    int64_t x = 0, y = r, d = 1 - r;
    while (y >= x) {
        plot(s, xc + x, yc + y, c);
        plot(s, xc - x, yc + y, c);
        plot(s, xc + x, yc - y, c);
        plot(s, xc - x, yc - y, c);
        plot(s, xc + y, yc + x, c);
        plot(s, xc - y, yc + x, c);
        plot(s, xc + y, yc - x, c);
        plot(s, xc - y, yc - x, c);
        if (d < 0) {
            d += 2 * x + 3;
        } else {
            d += 2 * (x - y) + 5;
            --y;
        }
        ++x;
    }
}

// Horizontal radius squared for a vertical radius squared and an aspect,
// truncated; bounded so that the rasteriser's terms stay within 64 bits.
int64_t horizontalSquared(int64_t verticalSquared, float aspect) {
    constexpr double kMax = 68719476736.0;  // 2^36: a horizontal radius of 262144
    const double a = static_cast<double>(aspect);
    const double v = static_cast<double>(verticalSquared) / (a * a);
    return v < kMax ? static_cast<int64_t>(v) : static_cast<int64_t>(kMax);
}

// Two-region midpoint ellipse on the squared radii A (horizontal) and B = R^2
// (vertical), all decision terms scaled by 4 to stay integral. Calls visit(x, y)
// for each point of the first quadrant, x rising and y falling.
template <typename Visit>
void ellipseQuadrant(int64_t R, int64_t A, Visit&& visit) {
    const int64_t B = R * R;
    int64_t x = 0, y = R;
    int64_t dx = 0, dy = 2 * A * y;
    int64_t d = 4 * B - 4 * A * R + A;
    while (dx < dy) {
        visit(x, y);
        ++x;
        dx += 2 * B;
        if (d < 0) {
            d += 4 * (dx + B);
        } else {
            --y;
            dy -= 2 * A;
            d += 4 * (dx - dy + B);
        }
    }
    d = d - B * (4 * x + 3) - A * (4 * y - 3);
    while (y >= 0) {
        visit(x, y);
        --y;
        dy -= 2 * A;
        if (d > 0) {
            d += 4 * (A - dy);
        } else {
            ++x;
            dx += 2 * B;
            d += 4 * (dx - dy + A);
        }
    }
}

void ellipseOutline(const Surface& s, int64_t xc, int64_t yc, int64_t R, float aspect, uint8_t c) {
    const int64_t A = horizontalSquared(R * R, aspect);
    const int64_t rx = static_cast<int64_t>(std::sqrt(static_cast<double>(A))) + 1;
    if (boxOffScreen(s, xc, yc, rx, R)) return;
    ellipseQuadrant(R, A, [&](int64_t x, int64_t y) {
        plot(s, xc + x, yc + y, c);
        plot(s, xc - x, yc + y, c);
        plot(s, xc + x, yc - y, c);
        plot(s, xc - x, yc - y, c);
    });
}

void scanRow(const Surface& s, int64_t x1, int64_t x2, int64_t y, uint8_t c) {
    if (y < 0 || y >= s.height) return;
    x1 = std::max<int64_t>(x1, 0);
    x2 = std::min<int64_t>(x2, s.width - 1);
    if (x1 <= x2) std::memset(s.row(static_cast<int>(y)) + x1, c, static_cast<size_t>(x2 - x1 + 1));
}

}  // namespace

// --- Raw steps shared with text and mouse ------------------------------------------

namespace draw::detail {

void fillRect(const Surface& s, int x1, int y1, int x2, int y2, uint8_t c) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, s.width - 1);
    y2 = std::min(y2, s.height - 1);
    if (x1 > x2 || y1 > y2) return;
    const size_t n = static_cast<size_t>(x2 - x1 + 1);
    if (n == static_cast<size_t>(s.width)) {  // whole rows are contiguous
        std::memset(s.row(y1), c, n * static_cast<size_t>(y2 - y1 + 1));
        return;
    }
    for (int y = y1; y <= y2; ++y) std::memset(s.row(y) + x1, c, n);
}

void getImage(const Surface& s, uint8_t* buffer, int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return;
    const int a = std::max(x, 0), b = std::min(x + width - 1, s.width - 1);
    for (int r = 0; r < height; ++r) {
        uint8_t* dst = buffer + static_cast<size_t>(r) * static_cast<size_t>(width);
        const int sy = y + r;
        if (sy < 0 || sy >= s.height || a > b) {
            std::memset(dst, 0, static_cast<size_t>(width));
            continue;
        }
        std::memset(dst, 0, static_cast<size_t>(a - x));
        std::memcpy(dst + (a - x), s.row(sy) + a, static_cast<size_t>(b - a + 1));
        std::memset(dst + (b - x + 1), 0, static_cast<size_t>(x + width - 1 - b));
    }
}

void putImage(const Surface& s, const uint8_t* buffer, int x, int y, int width, int height, int magnify) {
    if (width <= 0 || height <= 0) return;
    const int m = magnify <= 1 ? 1 : std::min(magnify, 10);
    const int64_t drawnW = int64_t{width} * m, drawnH = int64_t{height} * m;
    const int a = std::max(x, 0), b = static_cast<int>(std::min<int64_t>(x + drawnW - 1, s.width - 1));
    const int top = std::max(y, 0), bottom = static_cast<int>(std::min<int64_t>(y + drawnH - 1, s.height - 1));
    if (a > b || top > bottom) return;
    if (m == 1 && width == s.width && x == 0) {  // whole rows: one run in both
        std::memcpy(s.row(top), buffer + static_cast<size_t>(top - y) * static_cast<size_t>(width),
                    static_cast<size_t>(bottom - top + 1) * static_cast<size_t>(width));
        return;
    }
    for (int sy = top; sy <= bottom; ++sy) {
        const uint8_t* src = buffer + static_cast<size_t>((sy - y) / m) * static_cast<size_t>(width);
        uint8_t* dst = s.row(sy);
        if (m == 1) {
            std::memcpy(dst + a, src + (a - x), static_cast<size_t>(b - a + 1));
        } else {
            for (int sx = a; sx <= b; ++sx) dst[sx] = src[(sx - x) / m];
        }
    }
}

void putBitPattern(const Surface& s, const uint8_t* pattern, int x, int y, int width, int height, int mode,
                   uint16_t colours) {
    if (width <= 0 || height <= 0) return;
    const uint8_t fore = static_cast<uint8_t>(colours & 0xFF), back = static_cast<uint8_t>(colours >> 8);
    const int a = std::max(x, 0), b = std::min(x + width - 1, s.width - 1);
    const int top = std::max(y, 0), bottom = std::min(y + height - 1, s.height - 1);
    for (int sy = top; sy <= bottom; ++sy) {
        uint8_t* row = s.row(sy);
        const size_t rowBit = static_cast<size_t>(sy - y) * static_cast<size_t>(width);
        for (int sx = a; sx <= b; ++sx) {
            const size_t bit = rowBit + static_cast<size_t>(sx - x);
            const bool set = (pattern[bit >> 3] >> (7 - (bit & 7))) & 1;
            const uint8_t v = set ? fore : back;
            if (!set && back == 0) continue;
            row[sx] = mode == 0 ? v : static_cast<uint8_t>(row[sx] ^ v);
        }
    }
}

}  // namespace draw::detail

// --- Pixels and lines --------------------------------------------------------------

void SV_writepixel(int16_t x, int16_t y, uint16_t c) {
    const Surface s = surface();
    if (!onScreen(s, x, y)) return;
    s.row(y)[x] = static_cast<uint8_t>(c);
    presented();
}

int SV_readpixel(int16_t x, int16_t y) {
    const Surface s = surface();
    return onScreen(s, x, y) ? s.row(y)[x] : 0;
}

void SV_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t c) {
    drawLine(surface(), x1, y1, x2, y2, static_cast<uint8_t>(c));
    presented();
}

void SV_lineto(int16_t x, int16_t y) {
    drawLine(surface(), kit.posX, kit.posY, x, y, kit.colour);
    kit.posX = x;
    kit.posY = y;
    presented();
}

void SV_linerel(int16_t dx, int16_t dy) {
    SV_lineto(static_cast<int16_t>(kit.posX + dx), static_cast<int16_t>(kit.posY + dy));
}

void SV_drawpoly(int16_t n, const int16_t* points) {
    const Surface s = surface();
    for (int i = 0; i + 1 < n; ++i)
        drawLine(s, points[2 * i], points[2 * i + 1], points[2 * i + 2], points[2 * i + 3], kit.colour);
    presented();
}

// --- Rectangles and fills ------------------------------------------------------------

void SV_rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t c) {
    drawRectangle(surface(), x1, y1, x2, y2, static_cast<uint8_t>(c));
    presented();
}

void SV_framedrect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t frame, uint16_t fill) {
    const Surface s = surface();
    draw::detail::fillRect(s, x1, y1, x2, y2, static_cast<uint8_t>(fill));
    const int h = kit.lineWidth / 2;
    if (x1 + h < x2 - h && y1 + h < y2 - h)
        drawRectangle(s, x1 + h, y1 + h, x2 - h, y2 - h, static_cast<uint8_t>(frame));
    presented();
}

void SV_screenborder(uint16_t c) {
    const int h = kit.lineWidth >> 1;
    drawRectangle(surface(), h, h, SV_xmax() - h, SV_ymax() - h, static_cast<uint8_t>(c));
    presented();
}

void SV_scanline(int16_t x1, int16_t x2, int16_t y, uint16_t c) {
    draw::detail::fillRect(surface(), x1, y, x2, y, static_cast<uint8_t>(c));
    presented();
}

void SV_fillrect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t c) {
    draw::detail::fillRect(surface(), x1, y1, x2, y2, static_cast<uint8_t>(c));
    presented();
}

void SV_clearscreen(uint16_t c) {
    const Surface s = surface();
    std::memset(s.base, static_cast<uint8_t>(c), static_cast<size_t>(s.width) * static_cast<size_t>(s.height));
    presented();
}

// --- Circles and ellipses ----------------------------------------------------------------

void SV_circle(int16_t xc, int16_t yc, int16_t r, uint16_t c) {
    const Surface s = surface();
    const int w = kit.lineWidth, h = w >> 1;
    int first = r - h;
    if (first <= 0) first = w == 1 ? h + 1 : h;
    for (int i = 0; i < w; ++i) circleOutline(s, xc, yc, first + i, static_cast<uint8_t>(c));
    presented();
}

void SV_ellipse(int16_t xc, int16_t yc, int16_t r, uint16_t c, float aspect) {
    const Surface s = surface();
    const int w = kit.lineWidth;
    int first = r - w / 2;
    if (first <= 0) first = w == 1 ? 2 * w + 1 : 2 * w;
    for (int i = 0; i < w; ++i) ellipseOutline(s, xc, yc, first + i, aspect, static_cast<uint8_t>(c));
    presented();
}

void SV_fillellipse(int16_t xc, int16_t yc, int16_t r, uint16_t c, float aspect) {
    const Surface s = surface();
    const uint8_t colour = static_cast<uint8_t>(c);
    const int64_t A = horizontalSquared(int64_t{r} * r, aspect);
    // Points come with x rising and y falling: the last x seen on a row is its extent.
    int64_t rowY = -1, rowX = 0;
    auto emit = [&] {
        scanRow(s, xc - rowX, xc + rowX, yc - rowY, colour);
        if (rowY != 0) scanRow(s, xc - rowX, xc + rowX, yc + rowY, colour);
    };
    ellipseQuadrant(r, A, [&](int64_t x, int64_t y) {
        if (y != rowY && rowY >= 0) emit();
        rowY = y;
        rowX = x;
    });
    if (rowY >= 0) emit();
    presented();
}

void SV_fillcircle(int16_t xc, int16_t yc, int16_t r, uint16_t c) { SV_fillellipse(xc, yc, r, c, 1.0f); }

// --- Images and patterns -------------------------------------------------------------------

void SV_getimage(uint8_t* buffer, int16_t x, int16_t y, int16_t width, int16_t height) {
    draw::detail::getImage(surface(), buffer, x, y, width, height);
}

void SV_putimage(const uint8_t* buffer, int16_t x, int16_t y, int16_t width, int16_t height, int16_t magnify) {
    draw::detail::putImage(surface(), buffer, x, y, width, height, magnify);
    presented();
}

void SV_moveimage(int16_t sx, int16_t sy, int16_t dx, int16_t dy, int16_t width, int16_t height) {
    if (width <= 0 || height <= 0) return;
    const Surface s = surface();
    // Destination columns on screen, and among them those whose source is on screen.
    const int a = std::max<int>(dx, 0), b = std::min(dx + width - 1, s.width - 1);
    const int va = std::max(a, dx - sx), vb = std::min(b, s.width - 1 + dx - sx);
    // Rows in the order that never overwrites a source row before it is read.
    const bool bottomUp = dy > sy;
    for (int i = 0; i < height && a <= b; ++i) {
        const int r = bottomUp ? height - 1 - i : i;
        const int ty = dy + r, fy = sy + r;
        if (ty < 0 || ty >= s.height) continue;
        uint8_t* dst = s.row(ty);
        if (fy < 0 || fy >= s.height || va > vb) {
            std::memset(dst + a, 0, static_cast<size_t>(b - a + 1));
            continue;
        }
        std::memmove(dst + va, s.row(fy) + (va - dx + sx), static_cast<size_t>(vb - va + 1));
        if (va > a) std::memset(dst + a, 0, static_cast<size_t>(va - a));
        if (vb < b) std::memset(dst + vb + 1, 0, static_cast<size_t>(b - vb));
    }
    presented();
}

void SV_putbytepattern(const uint8_t* pattern, int16_t x, int16_t y, int16_t width, int16_t height, int16_t mode) {
    if (width <= 0 || height <= 0) return;
    const Surface s = surface();
    const int a = std::max<int>(x, 0), b = std::min(x + width - 1, s.width - 1);
    const int top = std::max<int>(y, 0), bottom = std::min(y + height - 1, s.height - 1);
    for (int ty = top; ty <= bottom; ++ty) {
        const uint8_t* src = pattern + static_cast<size_t>(ty - y) * static_cast<size_t>(width);
        uint8_t* row = s.row(ty);
        for (int tx = a; tx <= b; ++tx) {
            const uint8_t v = src[tx - x];
            if (v != 0) row[tx] = mode == 0 ? v : static_cast<uint8_t>(row[tx] ^ v);
        }
    }
    presented();
}

void SV_putbitpattern(const uint8_t* pattern, int16_t x, int16_t y, int16_t width, int16_t height, int16_t mode,
                      uint16_t colours) {
    draw::detail::putBitPattern(surface(), pattern, x, y, width, height, mode, colours);
    presented();
}
