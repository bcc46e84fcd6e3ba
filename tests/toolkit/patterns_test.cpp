// The pattern primitives: placements, colour steps, fitting figures to the
// screen and keeping sweeps on it.
#include "toolkit/patterns.h"

#include "tests/toolkit/draw_calls.h"
#include "tests/toolkit/show_fixture.h"
#include "toolkit/byteimages.h"

namespace velmora::test {
namespace {

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Box& b) {
    return o << "(" << b.left << ", " << b.top << ")-(" << b.right << ", " << b.bottom << ")";
}

class Patterns : public ShowTest {
protected:
    void SetUp() override {
        ShowTest::SetUp();
        bootMode(0x101);
        SV_setlinewidth(1);
    }
    Box inkBox() {
        Box b;
        for (const auto& [x, y] : inked()) {
            b.left = std::min(b.left, x), b.right = std::max(b.right, x);
            b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
        }
        return b;
    }
};

TEST_F(Patterns, StampPlacements) {
    std::fill(std::begin(screendata_buffer), std::end(screendata_buffer), 7);
    const int xmax = 639, ymax = 479;
    const struct {
        int16_t x, y, placement;
        Box drawn;
    } cases[] = {
        {0, 0, 1, {1, 1, 33, 33}},
        {xmax, ymax, 1, {xmax - 33, ymax - 33, xmax - 1, ymax - 1}},
        {-50, 300, 1, {1, 300, 33, 332}},
        {606, 446, 1, {606, 446, 638, 478}},
        {100, 50, 2, {100, 50, 132, 82}},
        {-20, -20, 2, {0, 0, 12, 12}},
        {xmax - 5, 10, 2, {xmax - 5, 10, xmax, 42}},
        {10, ymax - 2, 2, {10, ymax - 2, 42, ymax}},
    };
    for (const auto& c : cases) {
        SV_clearscreen(0);
        const auto frameBefore = frame();
        putPattern1(c.x, c.y, c.placement);
        EXPECT_EQ(inkBox(), c.drawn) << c.x << "," << c.y << " placement " << c.placement;
        const int width = c.drawn.right - c.drawn.left + 1, height = c.drawn.bottom - c.drawn.top + 1;
        EXPECT_EQ(inked().size(), static_cast<size_t>(width * height));
        // Nothing lands beyond the page in the frame buffer.
        const auto after = frame();
        const size_t pageBytes = 640u * 480u;
        EXPECT_TRUE(std::equal(after.begin() + pageBytes, after.end(), frameBefore.begin() + pageBytes));
    }
}

TEST_F(Patterns, StampsOffTheScreenDrawNothing) {
    std::fill(std::begin(screendata_buffer), std::end(screendata_buffer), 7);
    for (const auto& [x, y] : std::vector<std::pair<int16_t, int16_t>>{{-98, -98}, {-33, 100}, {640, 0}, {0, 480}}) {
        DrawCallLog log;
        putPattern1(x, y, 2);
        EXPECT_TRUE(inked().empty()) << x << "," << y;
        EXPECT_TRUE(log.of(DrawCall::BytePattern).empty());
    }
}

TEST_F(Patterns, StampsAreTransparentWhereTheyHoldZero) {
    for (int i = 0; i < kStampBytes; ++i) screendata_buffer[i] = i % 2 == 0 ? 5 : 0;
    SV_clearscreen(3);
    putPattern1(40, 40, 2);
    EXPECT_EQ(SV_readpixel(40, 40), 5);
    EXPECT_EQ(SV_readpixel(41, 40), 3);
}

TEST_F(Patterns, SmallBoxesNeverLeaveTheColourAt254Or255) {
    for (int16_t start : {1, 100, 250, 252, 253, 254, 255}) {
        colsetting = start;
        SV_clearscreen(0);
        pixelPat1(2);
        EXPECT_LT(colsetting, 254) << "from " << start;
        EXPECT_GE(colsetting, 2) << "from " << start;
    }
    // From the bottom of the palette no box is filled with 253 or above.
    colsetting = 1;
    SV_clearscreen(0);
    pixelPat1(2);
    for (uint8_t v : page()) EXPECT_LT(v, 253);
}

TEST_F(Patterns, HexagonOfSizeZeroDrawsNothingAndKeepsTheColour) {
    SV_setcolor(77);
    drawHexagon(320, 240, 5, 0, 2, 0);
    EXPECT_TRUE(inked().empty());
    SV_movetoxy(0, 0);
    SV_lineto(10, 0);
    EXPECT_EQ(SV_readpixel(5, 0), 77);
}

TEST_F(Patterns, HexagonsStartInTheCurrentColourThenAdvance) {
    SV_setcolor(9);
    DrawCallLog log;
    drawHexagon(320, 240, 20, 6, 2, 0);
    // Hexagons at t = 0, 2, 4: the first in colour 9, then 21 and 22; the
    // right vertex column of the last is 4 to the right of the centre.
    EXPECT_EQ(SV_readpixel(320, 240), 9);
    EXPECT_EQ(SV_readpixel(324, 240), 22);
    EXPECT_EQ(SV_readpixel(322, 240), 21);
}

TEST_F(Patterns, CirclesNearTheEdgesFitTheScreen) {
    // Type 1: the rings and the groups all reach r + count from the centre.
    const struct {
        int16_t xc, yc, r, count;
        Box drawn;
    } cases[] = {
        {320, 240, 30, 5, {285, 205, 355, 275}},  // fits: drawn where asked
        {320, 470, 30, 5, {290, 419, 350, 479}},  // bottom: the radius shrinks by count
        {630, 240, 30, 5, {569, 205, 639, 275}},  // right: the centre moves left
        {5, 240, 30, 5, {0, 205, 70, 275}},       // left: the centre moves right
        {320, 10, 30, 5, {285, 0, 355, 70}},      // top: the centre moves down
    };
    for (const auto& c : cases) {
        SV_clearscreen(0);
        circlePat1(c.xc, c.yc, c.r, c.count, 40, 0, 1);
        EXPECT_EQ(inkBox(), c.drawn) << c.xc << "," << c.yc;
    }
}

TEST_F(Patterns, CircleColoursStartBelowTheTop) {
    DrawCallLog log;
    circlePat1(320, 240, 20, 10, 250, 0, 3);
    const auto circles = log.of(DrawCall::Circle);
    ASSERT_FALSE(circles.empty());
    EXPECT_EQ(circles.front().colour, 245);  // limited to 255 - count
    for (const DrawCall& c : circles) EXPECT_NE(c.colour, 0);
}

// The sweeps run from points that the smaller screens cannot hold; every
// line, rectangle and circle asked of the kit lies on the screen.
TEST_F(Patterns, LineSweepsStayOnTheScreen) {
    for (uint16_t mode : {0x13, 0x100, 0x101}) {
        bootMode(mode);
        const int xmax = SV_xmax(), ymax = SV_ymax();
        for (int16_t type = 1; type <= 6; ++type) {
            for (int16_t form = 1; form <= (type == 1 ? 3 : 2); ++form) {
                for (int run = 0; run < 4; ++run) {
                    DrawCallLog log;
                    linePat1(type, form);
                    ASSERT_FALSE(log.calls.empty()) << mode << " type " << type << " form " << form;
                    for (const DrawCall& c : log.calls) {
                        if (c.kind == DrawCall::Line || c.kind == DrawCall::Rectangle) {
                            ASSERT_TRUE(c.a >= 0 && c.c >= 0 && c.a <= xmax && c.c <= xmax)
                                << mode << " type " << type << " form " << form << " x " << c.a << " " << c.c;
                            ASSERT_TRUE(c.b >= 0 && c.d >= 0 && c.b <= ymax && c.d <= ymax)
                                << mode << " type " << type << " form " << form << " y " << c.b << " " << c.d;
                        } else if (c.kind == DrawCall::Circle) {
                            ASSERT_GE(c.c, 0);
                            ASSERT_TRUE(c.a - c.c >= 0 && c.a + c.c <= xmax && c.b - c.c >= 0 && c.b + c.c <= ymax)
                                << mode << " circle " << c.a << "," << c.b << " r " << c.c;
                        }
                    }
                    EXPECT_EQ(SV_getlinewidth(), 1);
                    pc::delay(1000);
                    randomize();
                }
            }
        }
    }
}

TEST_F(Patterns, FiguresEndInReplaceModeWithSolidLines) {
    for (int16_t type = 1; type <= 4; ++type) {
        SV_clearscreen(0);
        squarePat1(type);
        SV_clearscreen(0);
        SV_line(0, 10, 100, 10, 9);
        SV_line(0, 10, 100, 10, 9);  // replace mode: still there
        for (int x = 0; x <= 100; ++x) ASSERT_EQ(SV_readpixel(x, 10), 9) << "type " << type << " x " << x;
    }
}

TEST_F(Patterns, FansOfEllipsesStopForAWaitingKey) {
    DrawCallLog log;
    pc::pushKey(m(), 'x');
    drawSliceEllipse(320, 240, 2, 20, 4, 100);
    EXPECT_FALSE(inked().empty());
    EXPECT_EQ(colsetting, 104);  // one round of four ellipses
}

}  // namespace
}  // namespace velmora::test
