// Lines: direction, Bresenham's pixels, width runs, styles, XOR, and the
// drawing state that lines use.
#include <array>
#include <set>

#include "kit_fixture.h"

namespace drawtest {
namespace {

class Lines : public KitTest {
   protected:
    void SetUp() override { bootMode(0x101); }
};

TEST_F(Lines, BresenhamPixels) {
    const struct {
        int x1, y1, x2, y2;
        std::set<Point> pixels;
    } cases[] = {
        {5, 5, 5, 5, {{5, 5}}},
        {2, 3, 6, 3, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}},
        {4, 1, 4, 4, {{4, 1}, {4, 2}, {4, 3}, {4, 4}}},
        // Gentle slope: ties are resolved toward the start, which is the end with the smaller y.
        {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {4, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {4, 0, 0, 2, {{4, 0}, {3, 0}, {2, 1}, {1, 1}, {0, 2}}},
        {0, 0, 2, 4, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}},
        {0, 0, 7, 3, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}, {7, 3}}},
        {3, 0, 0, 3, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},
    };
    for (const auto& c : cases) {
        SV_clearscreen(0);
        SV_line(c.x1, c.y1, c.x2, c.y2, 9);
        EXPECT_EQ(inked(), c.pixels) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    }
}

TEST_F(Lines, StyleIsConsumedFromBit31AtTheEndWithSmallerY) {
    const struct {
        int style, x1, y1, x2, y2;
        std::vector<int> along;  // 1 where the step plots, from the first step on
    } cases[] = {
        // Equal y: from the first end, so x 10, 9 are drawn, 8..4 not, 3 is.
        {1, 10, 5, 3, 5, {1, 1, 0, 0, 0, 0, 0, 0}},
        // The end with the smaller y comes first whichever argument it is.
        {1, 20, 30, 20, 21, {1, 1, 0, 0, 0, 0, 0, 0, 1, 1}},
        {4, 0, 0, 39, 0, {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1}},
        // The pattern wraps after 32 steps.
        {5, 0, 0, 40, 0, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0,
                          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        SV_clearscreen(0);
        SV_setlinestyle(c.style);
        SV_line(c.x1, c.y1, c.x2, c.y2, 9);
        const bool vertical = c.x1 == c.x2;
        const int start = vertical ? std::min(c.y1, c.y2) : c.x1;
        const int dir = vertical || c.x2 > c.x1 ? 1 : -1;
        for (size_t i = 0; i < c.along.size(); ++i) {
            const int v = start + dir * static_cast<int>(i);
            const int px = vertical ? c.x1 : v, py = vertical ? v : c.y1;
            EXPECT_EQ(SV_readpixel(px, py) != 0, c.along[i] != 0) << "style " << c.style << " step " << i;
        }
    }
}

TEST_F(Lines, WidthRunsAcrossTheMajorAxis) {
    const struct {
        int x1, y1, x2, y2;
        bool vertical;                         // runs down a column (x-major line) or along a row
        std::vector<std::array<int, 3>> runs;  // column or row, first and last pixel of the run
    } cases[] = {
        {10, 10, 14, 11, true, {{10, 9, 11}, {11, 9, 11}, {12, 9, 11}, {13, 10, 12}, {14, 10, 12}}},
        {30, 10, 31, 13, false, {{10, 29, 31}, {11, 29, 31}, {12, 30, 32}, {13, 30, 32}}},
        {50, 50, 50, 50, true, {{50, 49, 51}}},  // a point counts as x-major
    };
    SV_setlinewidth(3);
    for (const auto& c : cases) {
        SV_clearscreen(0);
        SV_line(c.x1, c.y1, c.x2, c.y2, 9);
        std::set<Point> expected;
        for (const auto& [at, from, to] : c.runs)
            for (int v = from; v <= to; ++v) expected.insert(c.vertical ? Point{at, v} : Point{v, at});
        EXPECT_EQ(inked(), expected) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    }
}

TEST_F(Lines, StyledWidthRunsSkipWholeSteps) {
    SV_setlinewidth(5);
    SV_setlinestyle(1);
    SV_line(0, 20, 9, 20, 9);
    for (int x = 0; x < 10; ++x)
        for (int y = 16; y <= 24; ++y)
            EXPECT_EQ(SV_readpixel(x, y), (x == 0 || x == 1 || x == 8 || x == 9) && y >= 18 && y <= 22 ? 9 : 0)
                << x << "," << y;
}

TEST_F(Lines, XorTwiceRestoresEveryPixel) {
    fillPattern();
    const std::vector<uint8_t> before = page();
    SV_setlinemode(3);  // low bit: XOR
    for (int width : {1, 3, 6})
        for (int style : {0, 1, 6}) {
            SV_setlinewidth(width);
            SV_setlinestyle(style);
            for (int pass = 0; pass < 2; ++pass) {
                SV_line(5, 5, 600, 300, 0xA5);
                SV_line(600, 20, 30, 470, 0x5A);
                SV_line(320, 0, 320, 479, 0xFF);
            }
            ASSERT_EQ(page(), before) << "width " << width << " style " << style;
        }
    // Drawn once, the pixels change by exactly the colour.
    SV_setlinewidth(1);
    SV_setlinestyle(0);
    SV_line(0, 100, 639, 100, 0x0F);
    for (int x = 0; x < 640; x += 37) EXPECT_EQ(SV_readpixel(x, 100), before[100 * 640 + x] ^ 0x0F);
}

TEST_F(Lines, LineStateSetters) {
    const struct {
        uint16_t set;
        int width;
    } widths[] = {{0, 1}, {1, 1}, {2, 3}, {3, 3}, {8, 9}};
    for (const auto& w : widths) {
        SV_setlinewidth(w.set);
        EXPECT_EQ(SV_getlinewidth(), w.width) << w.set;
    }
    // A style of 8 or more keeps the style; bit 15 is ignored.
    SV_setlinewidth(1);
    SV_setlinestyle(0x8004);
    SV_setlinestyle(8);
    SV_setlinestyle(0x7FFF);
    SV_line(0, 0, 31, 0, 9);
    EXPECT_EQ(SV_readpixel(3, 0), 9);
    EXPECT_EQ(SV_readpixel(4, 0), 0);  // style 4: 0xF000F000
    // Mode 2 is replace (low bit 0).
    SV_setlinestyle(0);
    SV_setlinemode(2);
    SV_line(0, 1, 5, 1, 9);
    SV_line(0, 1, 5, 1, 9);
    EXPECT_EQ(SV_readpixel(2, 1), 9);
}

TEST_F(Lines, CurrentPositionAndColour) {
    SV_setcolor(0x10C);  // the low byte is used
    SV_movetoxy(10, 10);
    SV_lineto(20, 10);
    SV_linerel(0, 5);
    SV_linerel(-10, 0);
    EXPECT_EQ(SV_readpixel(10, 10), 12);
    EXPECT_EQ(SV_readpixel(20, 15), 12);
    EXPECT_EQ(SV_readpixel(10, 15), 12);
    EXPECT_EQ(SV_readpixel(10, 12), 0);

    SV_clearscreen(0);
    const int16_t poly[] = {100, 100, 110, 100, 110, 110, 100, 110};
    SV_drawpoly(4, poly);
    EXPECT_EQ(SV_readpixel(105, 100), 12);
    EXPECT_EQ(SV_readpixel(110, 105), 12);
    EXPECT_EQ(SV_readpixel(105, 110), 12);
    EXPECT_EQ(SV_readpixel(100, 105), 0) << "the figure is not closed";
}

}  // namespace
}  // namespace drawtest
