// Rectangles, fills, circles and ellipses.
#include <map>
#include <set>
#include <utility>

#include "kit_fixture.h"

namespace drawtest {
namespace {

// Every test boots mode 0x101 first, so each starts from that mode's freshly set-up page. Tests
// that depend on what went before call SV_clearscreen(0) themselves.
class Shapes : public KitTest {
   protected:
    void SetUp() override { bootMode(0x101); }

    // Leftmost and rightmost inked x of every inked row.
    std::map<int, std::pair<int, int>> rowExtents() {
        // Keyed by row, so std::map keeps rows in order. Two results compare equal only when the
        // same rows are inked with the same leftmost and rightmost x. Gaps inside a row do not
        // count.
        std::map<int, std::pair<int, int>> out;
        for (const auto& [x, y] : inked()) {
            auto it = out.find(y);
            if (it == out.end())
                out[y] = {x, x};
            else
                it->second = {std::min(it->second.first, x), std::max(it->second.second, x)};
        }
        return out;
    }
};

// The ring of a rectangle outline: the box grown by h minus the box shrunk by h + 1.
std::set<Point> ring(int x1, int y1, int x2, int y2, int h) {
    // Keeps every point of the grown box that falls outside the shrunk one, giving a band 2h + 1
    // pixels wide centred on each edge. For x1 = 50 and h = 1, the left band is x 49..51, since x
    // < 50 + 1 + 1.
    std::set<Point> out;
    for (int y = y1 - h; y <= y2 + h; ++y)
        for (int x = x1 - h; x <= x2 + h; ++x)
            if (x < x1 + h + 1 || x > x2 - h - 1 || y < y1 + h + 1 || y > y2 - h - 1) out.insert({x, y});
    return out;
}

// Line mode 1 is the XOR mode named below. Widths 1, 3 and 5 give half-widths 0, 1 and 2, so bands
// 1, 3 and 5 pixels wide.
TEST_F(Shapes, RectangleTouchesEveryOutlinePixelOnce) {
    SV_setlinemode(1);
    for (int width : {1, 3, 5}) {
        SV_clearscreen(0);
        SV_setlinewidth(width);
        SV_rectangle(50, 40, 90, 70, 0x3C);
        // Drawn in XOR on black, a pixel drawn twice would be black again.
        const std::set<Point> expected = ring(50, 40, 90, 70, width >> 1);
        EXPECT_EQ(inked(), expected) << "width " << width;
        // Every pixel of the band must hold exactly 0x3C. A corner drawn by both a horizontal and
        // a vertical side would have XORed back to 0.
        for (const auto& [x, y] : expected) ASSERT_EQ(SV_readpixel(x, y), 0x3C) << x << "," << y;
    }
}

// A second XOR rectangle undoes the first only if both touch exactly the same pixels once each.
// The cases cover styles, the whole screen, a 5x5 box narrower than a width-7 band, and a width-3
// band that runs off the top-left edge.
TEST_F(Shapes, RectangleDrawnTwiceInXorLeavesEveryPixel) {
    fillPattern();
    const std::vector<uint8_t> before = page();
    SV_setlinemode(1);
    const struct {
        int width, style, x1, y1, x2, y2;
    } cases[] = {
        {1, 0, 10, 10, 100, 60}, {3, 0, 10, 10, 100, 60}, {5, 2, 200, 100, 400, 300},
        {1, 1, 0, 0, 639, 479},  {7, 0, 1, 1, 5, 5},      {3, 0, 0, 0, 20, 20},
    };
    for (const auto& c : cases) {
        SV_setlinewidth(c.width);
        SV_setlinestyle(c.style);
        SV_rectangle(c.x1, c.y1, c.x2, c.y2, 0x77);
        SV_rectangle(c.x1, c.y1, c.x2, c.y2, 0x77);
        EXPECT_EQ(page(), before) << "width " << c.width << " at " << c.x1 << "," << c.y1;
    }
}

// Only columns 0 and 1 are inked and column 2 is not, so the style pattern starts at x 0. Had it
// started at -2, the first two steps would have been lost off-screen.
TEST_F(Shapes, RectangleTopStartsAtZeroWhenItWouldBeNegative) {
    // The top line starts at x 0, not -2, so its style begins there.
    SV_setlinestyle(1);
    SV_rectangle(-2, 10, 30, 20, 9);
    EXPECT_EQ(SV_readpixel(0, 10), 9);
    EXPECT_EQ(SV_readpixel(1, 10), 9);
    EXPECT_EQ(SV_readpixel(2, 10), 0);
}

// The cases bracket the size at which a frame appears. With width 5, a rectangle 5 columns wide is
// only filled, while one 6 columns wide gets a frame.
TEST_F(Shapes, FramedRectangle) {
    const struct {
        int width, x1, y1, x2, y2;
        bool outlined;
    } cases[] = {
        {3, 10, 10, 11, 11, false},  // a 2x2 rectangle is only filled
        {3, 10, 10, 12, 12, false},  // 11 < 11 fails
        {3, 10, 10, 16, 16, true},  {1, 10, 10, 11, 11, true}, {5, 10, 10, 14, 30, false}, {5, 10, 10, 15, 30, true},
    };
    for (const auto& c : cases) {
        SV_clearscreen(0);
        SV_setlinewidth(c.width);
        SV_framedrect(c.x1, c.y1, c.x2, c.y2, 4, 2);
        int frame = 0, fill = 0;
        // The scan goes 3 pixels past each edge, so any frame drawn outside the rectangle would
        // show up as a nonzero outside pixel.
        for (int y = c.y1 - 3; y <= c.y2 + 3; ++y)
            for (int x = c.x1 - 3; x <= c.x2 + 3; ++x) {
                const int v = SV_readpixel(x, y);
                const bool inside = x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2;
                if (!inside) {
                    EXPECT_EQ(v, 0) << "width " << c.width << " outside at " << x << "," << y;
                }
                frame += v == 4;
                fill += v == 2;
            }
        EXPECT_EQ(frame > 0, c.outlined) << "width " << c.width << " size " << c.x2 - c.x1 + 1;
        // Frame and fill pixels together must cover the whole rectangle, with no gaps and nothing
        // left black inside.
        EXPECT_EQ(frame + fill, (c.x2 - c.x1 + 1) * (c.y2 - c.y1 + 1));
    }
    // Inset by half the width, the frame ends flush with the fill.
    SV_setlinewidth(3);
    // With width 3, the frame covers x and y 100..102 and the fill starts at 103. The frame's
    // outer edge lies on the rectangle's own edge.
    SV_framedrect(100, 100, 140, 130, 4, 2);
    EXPECT_EQ(SV_readpixel(100, 100), 4);
    EXPECT_EQ(SV_readpixel(102, 102), 4);
    EXPECT_EQ(SV_readpixel(103, 103), 2);
    EXPECT_EQ(SV_readpixel(140, 130), 4);
}

TEST_F(Shapes, ScreenBorderSitsInsideTheScreen) {
    SV_setlinewidth(3);
    SV_screenborder(6);
    // Width 3 is a half-width of 1, so the expected ring spans 0..639 by 0..479. Its outer pixels
    // lie exactly on the screen edges and nothing falls off.
    EXPECT_EQ(inked(), ring(1, 1, 638, 478, 1));
}

// All four corner orders must give the same 5x3 box, x 5..9 by y 6..8. Filling twice in mode 1
// still leaves it inked, so a fill does not XOR.
TEST_F(Shapes, FillsTakeCornersInAnyOrder) {
    const struct { int x1, y1, x2, y2; } corners[] = {{5, 6, 9, 8}, {9, 8, 5, 6}, {9, 6, 5, 8}, {5, 8, 9, 6}};
    for (const auto& c : corners) {
        SV_clearscreen(0);
        SV_setlinemode(1);  // fills always replace
        SV_fillrect(c.x1, c.y1, c.x2, c.y2, 3);
        SV_fillrect(c.x1, c.y1, c.x2, c.y2, 3);
        std::set<Point> box;
        for (int y = 6; y <= 8; ++y)
            for (int x = 5; x <= 9; ++x) box.insert({x, y});
        EXPECT_EQ(inked(), box);
        SV_clearscreen(0);
        // The ends are passed right-to-left here, and the row must still cover x 5..9.
        SV_scanline(c.x2, c.x1, 7, 3);
        std::set<Point> row;
        for (int x = 5; x <= 9; ++x) row.insert({x, 7});
        EXPECT_EQ(inked(), row);
    }
}

TEST_F(Shapes, ClearScreenFillsThePageOnly) {
    uint8_t* f = pc::frameBuffer(m());
    const size_t pageBytes = 640 * 480;
    // The 0xEE bytes past the first 640x480 bytes show whether a clear writes beyond the page.
    std::fill(f + pageBytes, f + pc::frameBufferBytes(m()), uint8_t{0xEE});
    // Only the low byte of 0x1A5, 0xA5, reaches the frame buffer.
    SV_clearscreen(0x1A5);
    EXPECT_EQ(std::count(f, f + pageBytes, 0xA5), static_cast<long>(pageBytes));
    EXPECT_EQ(f[pageBytes], 0xEE);
}

TEST_F(Shapes, CircleOfRadiusThree) {
    SV_circle(20, 20, 3, 5);
    std::set<Point> expected;
    // These are the points of one octant. The sign and swap loops reflect them into all eight
    // octants: (0,3) gives 4 distinct pixels, (1,3) gives 8 and (2,2) gives 4, so 16 in all.
    const Point octant[] = {{0, 3}, {1, 3}, {2, 2}};
    for (auto [a, b] : octant)
        for (int sa : {-1, 1})
            for (int sb : {-1, 1}) {
                expected.insert({20 + sa * a, 20 + sb * b});
                expected.insert({20 + sb * b, 20 + sa * a});
            }
    EXPECT_EQ(inked(), expected);
}

// A width w mostly gives radii r - w/2 to r + w/2. A radius of 0 or below draws radius 1, and the
// small-radius cases pin down what happens when r - w/2 would reach below 1.
TEST_F(Shapes, CircleWidthGivesConcentricRadii) {
    const struct {
        int r, width;
        std::set<int> radii;
    } cases[] = {
        {10, 1, {10}}, {10, 3, {9, 10, 11}}, {10, 5, {8, 9, 10, 11, 12}}, {0, 1, {1}},
        {-5, 1, {1}},  {1, 3, {1, 2, 3}},    {2, 5, {2, 3, 4, 5, 6}},     {3, 5, {1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        SV_clearscreen(0);
        SV_setlinewidth(c.width);
        SV_setlinestyle(1);  // ignored
        SV_setlinemode(1);   // ignored: circles replace
        SV_circle(100, 100, c.r, 7);
        // Drawing twice in mode 1 still leaves every radius inked, which is why the comment above
        // calls the mode ignored.
        SV_circle(100, 100, c.r, 7);
        std::set<int> radii;
        // Only the row through the centre is scanned, and only up to x 129, so radii up to 29 are
        // counted.
        for (int x = 100; x < 130; ++x)
            if (SV_readpixel(x, 100) == 7) radii.insert(x - 100);
        EXPECT_EQ(radii, c.radii) << "r " << c.r << " width " << c.width;
    }
}

// The cases show the vertical radius staying r while the horizontal one becomes r / aspect. For
// width 3 and aspect 0.5, the outer vertical radius 11 gives 22 horizontally. The r 0 and r 1
// cases record the sizes drawn for tiny radii.
TEST_F(Shapes, EllipseRadiiAndWidth) {
    const struct {
        int r, width;
        float aspect;
        std::set<int> vertical;  // radii met going up from the centre
        int horizontal;          // the outermost radius met going right
    } cases[] = {
        {10, 1, 1.0f, {10}, 10},
        {10, 1, 0.5f, {10}, 20},
        {20, 1, 2.0f, {20}, 10},
        {10, 3, 0.5f, {9, 10, 11}, 22},
        {0, 1, 1.0f, {3}, 3},
        {1, 3, 1.0f, {6, 7, 8}, 8},
        {2, 4 | 1, 1.0f, {10, 11, 12, 13, 14}, 14},
    };
    for (const auto& c : cases) {
        SV_clearscreen(0);
        SV_setlinewidth(c.width);
        SV_ellipse(200, 200, c.r, 7, c.aspect);
        std::set<int> vertical;
        int horizontal = 0;
        // horizontal keeps the last hit, which is the farthest inked pixel right of the centre
        // within 99.
        for (int d = 0; d < 100; ++d) {
            if (SV_readpixel(200, 200 - d) == 7) vertical.insert(d);
            if (SV_readpixel(200 + d, 200) == 7) horizontal = d;
        }
        EXPECT_EQ(vertical, c.vertical) << "r " << c.r << " width " << c.width << " aspect " << c.aspect;
        // The following check maps each inked pixel through the centre (200,200) to (400 - x, 400
        // - y).
        EXPECT_EQ(horizontal, c.horizontal) << "r " << c.r << " width " << c.width << " aspect " << c.aspect;
        // Four-way symmetric.
        for (const auto& [x, y] : inked()) ASSERT_EQ(SV_readpixel(400 - x, 400 - y), 7);
    }
}

TEST_F(Shapes, FilledEllipseHasTheOutlinesShape) {
    const struct {
        int r;
        float aspect;
    } cases[] = {{1, 1.0f}, {10, 1.0f}, {37, 1.0f}, {25, 0.5f}, {40, 2.0f}, {30, 0.3f}, {15, 1.7f}};
    for (const auto& c : cases) {
        SV_clearscreen(0);
        SV_ellipse(300, 200, c.r, 1, c.aspect);
        const auto outline = rowExtents();
        SV_clearscreen(0);
        SV_fillellipse(300, 200, c.r, 2, c.aspect);
        // The fill must start and end on each row exactly where the outline does. The loop below
        // then checks that the span between has no gaps.
        EXPECT_EQ(rowExtents(), outline) << "r " << c.r << " aspect " << c.aspect;
        for (const auto& [y, ext] : outline)
            for (int x = ext.first; x <= ext.second; ++x)
                ASSERT_EQ(SV_readpixel(x, y), 2) << "gap at " << x << "," << y;
    }
}

}  // namespace
}  // namespace drawtest
