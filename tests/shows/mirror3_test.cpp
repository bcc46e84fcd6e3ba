// Doverovi VUD run in the test's own machine: what a figure draws, when
// input ends the show, when palettes shift and screens clear.
#include "shows/mirror3.h"

#include <climits>
#include <set>

#include "tests/toolkit/draw_calls.h"
#include "tests/toolkit/show_fixture.h"

namespace velmora::test {
namespace {

// The defaults give depth 10, a 20 ms delay, one mirror and one pattern in 640x480, which
// figuresAt and the timing comments below rely on.
class Mirror3 : public ShowTest {
protected:
    void SetUp() override {
        ShowTest::SetUp();
        copyFromDist("byte1.bif");
        setrec.mirrorDelay = 20;
        setrec.mirrorDepth = 10;
        setrec.mirrorShape = 0;
        setrec.mirrorPattern1 = 1;
        setrec.mirrorScreenMode = 0x101;
        setrec.mirrorPalette = 1;
        setrec.mirrorShiftAfter = 1;
        setrec.mirrorUseFirst = 1;
    }
    /// Runs the show with the keys of `lines` (machine ms from now).
    void run(const std::string& lines) {
        script(lines);
        EXPECT_EQ(mirror3(), 0);
    }
    // The figures completed when a call was made, from the colour: with one
    // mirror on and the palette's colours not wrapping, every figure
    // advances colsetting by twice the depth.
    static int figuresAt(const DrawCall& c) { return (c.colsetting - 1) / (2 * 10); }
    // The first call of each run of palette writes made at one colour.
    static std::vector<DrawCall> paletteChanges(const DrawCallLog& log) {
        std::vector<DrawCall> out;
        int last = -1;
        // A palette write logs one SetDac per entry at the same colsetting, so keeping the first
        // call per distinct colsetting yields one entry per palette change.
        for (const DrawCall& c : log.of(DrawCall::SetDac))
            if (c.colsetting != last) out.push_back(c), last = c.colsetting;
        return out;
    }
};

// The sixteen per-depth position arrays, gathered so a test can reset and inspect them all in one
// loop.
int16_t* const kArrays[16] = {mirror::ax1,  mirror::ax2,  mirror::ax3,  mirror::ax4,  mirror::ay1,  mirror::ay2,
                              mirror::ay3,  mirror::ay4,  mirror::axx1, mirror::axx2, mirror::axx3, mirror::axx4,
                              mirror::ayy1, mirror::ayy2, mirror::ayy3, mirror::ayy4};

TEST_F(Mirror3, TheDepthDecidesWhichArrayEntriesAreFilled) {
    // Depths outside 1..80 work as the nearest of them.
    const struct {
        int16_t depth;
        int filled;
    } cases[] = {{80, 80}, {10, 10}, {1, 1}, {0, 1}, {-3, 1}, {81, 80}, {1000, 80}};
    for (const auto& c : cases) {
        // Every entry is set to INT16_MIN first, so one still holding it after the run was never
        // written.
        for (int16_t* a : kArrays) std::fill(a, a + mirror::kMaxDepth, INT16_MIN);
        setrec.mirrorDepth = c.depth;
        setrec.mirrorDelay = 1;
        run("30 key x\n");
        for (int k = 0; k < 16; ++k)
            for (int e = 0; e < mirror::kMaxDepth; ++e)
                ASSERT_EQ(kArrays[k][e] != INT16_MIN, e < c.filled)
                    << "depth " << c.depth << " array " << k << " entry " << e;
    }
}

TEST_F(Mirror3, TargetsLieMoreThanHalfTheDepthFromTheirStart) {
    for (uint16_t mode : {0x13, 0x101, 0x105}) {
        bootMode(mode);
        const int g = SV_xmax() / 2 - 1, h = SV_ymax() / 2 - 1;
        for (int16_t depth : {1, 10, 50, 80}) {
            setrec.mirrorDepth = depth;
            // The first call sets up a figure; each later call makes a new target from the
            // previous one, and every one of 300 targets is checked.
            mirror::newFigure(true);
            for (int figure = 0; figure < 300; ++figure) {
                mirror::newFigure(false);
                using namespace mirror;
                // For depth 10 the target must lie more than 5 pixels away on each axis; for depth
                // 1, depth / 2 is 0, so it must merely differ.
                ASSERT_GT(std::abs(xx1 - x1), depth / 2) << mode << " depth " << depth;
                ASSERT_GT(std::abs(yy1 - y1), depth / 2) << mode << " depth " << depth;
                ASSERT_TRUE(xx1 >= 0 && xx1 < g && yy1 >= 0 && yy1 < h);
                ASSERT_TRUE(x1Div != 0 || y1Div != 0);
                // Mirrored about (g, h).
                ASSERT_TRUE(x3 == x1 && x2 == 2 * g - x1 && x4 == x2 && y2 == y1 && y3 == 2 * h - y1 && y4 == y3);
                ASSERT_TRUE(xx3 == xx1 && xx2 == 2 * g - xx1 && xx4 == xx2 && yy2 == yy1 && yy3 == 2 * h - yy1 &&
                            yy4 == yy3);
            }
        }
    }
}

TEST_F(Mirror3, StepsAreClampedWithAWiderMarginForCircles) {
    bootMode(0x101);
    setrec.mirrorDepth = 40;
    const struct {
        int16_t shape, ranFlag;
        int low;
    } cases[] = {{2, 0, 81}, {0, 1, 81}, {1, 1, 81}, {3, 1, 81}, {0, 0, 1}, {1, 0, 1}, {3, 0, 1}};
    for (const auto& c : cases) {
        setrec.mirrorShape = c.shape;
        mirror::ranFlag = c.ranFlag;
        using namespace mirror;
        // Adders of -1000 push the first corner far below the low bound and +5000 push the fourth
        // far above the high one, so entry 5 must come out clamped on both sides.
        x1Adder = y1Adder = xx1Adder = yy1Adder = -1000;
        x4Adder = y4Adder = xx4Adder = yy4Adder = 5000;
        x1Div = x4Div = y1Div = y4Div = 3;
        incrementarrays(5);
        const int margin = c.low == 1 ? 0 : c.low;
        // For circles: highX = 637 - 81 = 556 and highY = 477 - 81 = 396.
        const int highX = 637 - margin, highY = 477 - margin;
        EXPECT_EQ(std::tie(ax1[5], ay1[5], axx1[5], ayy1[5]), std::tie(c.low, c.low, c.low, c.low)) << c.shape;
        EXPECT_EQ(std::tie(ax4[5], axx4[5]), std::tie(highX, highX)) << c.shape;
        EXPECT_EQ(std::tie(ay4[5], ayy4[5]), std::tie(highY, highY)) << c.shape;
    }
}

TEST_F(Mirror3, CirclesStayOnTheScreen) {
    setrec.mirrorShape = 2;
    setrec.mirrorDepth = 40;
    setrec.mirrorDelay = 1;
    setrec.mirrorPattern2 = setrec.mirrorPattern3 = setrec.mirrorPattern4 = 1;
    setrec.mirrorUseSecond = setrec.mirrorUseThird = 1;
    DrawCallLog log;
    run("2000 key x\n");
    const auto circles = log.of(DrawCall::Circle);
    ASSERT_GT(circles.size(), 1000u);
    for (const DrawCall& c : circles) {
        // The radius is at most 80, and every circle lies wholly within x 0..639 and y 0..479.
        ASSERT_LE(c.c, 80);
        ASSERT_GE(c.a - c.c, 0);
        ASSERT_GE(c.b - c.c, 0);
        ASSERT_LE(c.a + c.c, 639);
        ASSERT_LE(c.b + c.c, 479);
    }
}

TEST_F(Mirror3, AKeyEndsTheShowAtTheNextPollOnly) {
    // Sweeps of ten steps of 20 ms: the first sweep runs from about 0 to
    // 200 ms, the second to 400, the next mirror's first to 600.
    const struct {
        const char* mirrors;
        bool first, second, third;
        int keyAt;
        // With depth 10, a sweep is ten steps of one colour each, so 21 means two sweeps (20
        // steps) were drawn and 41 means four.
        int16_t colourAtEnd;  // 1 + the steps drawn
    } cases[] = {
        {"first+second", true, true, false, 100, 21},  // in E1: ends after E2
        {"first+second", true, true, false, 500, 41},  // in F1: ends after F2
        {"third", false, false, true, 100, 21},        // in G1: ends after G2
        {"third", false, false, true, 500, 41},        // in G3: ends after G4
    };
    for (const auto& c : cases) {
        setrec.mirrorUseFirst = c.first;
        setrec.mirrorUseSecond = c.second;
        setrec.mirrorUseThird = c.third;
        run(std::to_string(c.keyAt) + " key x\n");
        EXPECT_EQ(colsetting, c.colourAtEnd) << c.mirrors << " key at " << c.keyAt;
        // The key that ended the show has been read, so none is left waiting.
        EXPECT_FALSE(pc::kbhit());
    }
}

TEST_F(Mirror3, PalettesShiftFirstAfterFigureNPlusOneThenEveryN) {
    setrec.mirrorDelay = 5;
    setrec.mirrorPaletteShift = 1;
    for (int16_t n : {1, 2, 3}) {
        setrec.mirrorShiftAfter = n;
        DrawCallLog log;
        run("1200 key x\n");
        const auto changes = paletteChanges(log);
        ASSERT_GE(changes.size(), 4u) << n;
        // Change 0 is the starting palette at figure 0; switch k comes at figure 1 + k·n, for
        // example n = 2 gives figures 3, 5, 7.
        EXPECT_EQ(figuresAt(changes[0]), 0);  // the starting palette
        for (size_t k = 1; k < changes.size(); ++k)
            EXPECT_EQ(figuresAt(changes[k]), 1 + static_cast<int>(k) * n) << "shift after " << n << ", switch " << k;
    }
}

TEST_F(Mirror3, ScreensClearAfterTheirCountAndNeverForZero) {
    setrec.mirrorDelay = 5;
    {
        setrec.mirrorClearAfter = 0;
        DrawCallLog log;
        run("1500 key x\n");
        EXPECT_EQ(log.of(DrawCall::ClearScreen).size(), 1u);  // the ending's own
    }
    {
        setrec.mirrorClearAfter = 3;
        DrawCallLog log;
        run("1500 key x\n");
        const auto clears = log.of(DrawCall::ClearScreen);
        ASSERT_GE(clears.size(), 2u);
        // With a count of 3, the first clear is made when four figures have been completed.
        EXPECT_EQ(figuresAt(clears[0]), 4);
    }
}

TEST_F(Mirror3, WithoutMirrorsFiguresDrawNothingButStillCount) {
    setrec.mirrorUseFirst = 0;
    setrec.mirrorPaletteShift = 1;
    DrawCallLog log;
    run("300 key x\n");
    EXPECT_TRUE(log.of(DrawCall::Line).empty());
    // A full palette is 256 SetDac calls, so more than 512 means the start plus at least one
    // shift, even though no line was drawn.
    EXPECT_GT(log.of(DrawCall::SetDac).size(), 512u);  // the start and at least one shift
}

TEST_F(Mirror3, WithoutPatternsEveryStepStillWaitsAndTakesAColour) {
    setrec.mirrorPattern1 = 0;
    DrawCallLog log;
    const uint64_t start = nowMs();
    run("100 key x\n");
    // 20 steps at 20 ms each: even with no pattern, the key at 100 ms ends the show only after
    // both sweeps, so at least 400 ms pass.
    EXPECT_EQ(colsetting, 21);
    EXPECT_GE(nowMs() - start, 400u);
    EXPECT_TRUE(log.of(DrawCall::Line).empty());
}

TEST_F(Mirror3, ColoursRunFrom1To255AndNeverDrawColourZero) {
    setrec.mirrorDelay = 1;
    setrec.mirrorDepth = 80;
    setrec.mirrorUseSecond = 1;
    DrawCallLog log;
    run("200 key x\n");  // during the second mirror: 320 steps
    std::vector<int> colours;
    for (const DrawCall& c : log.of(DrawCall::Line))
        if (colours.empty() || colours.back() != c.colour) colours.push_back(c.colour);
    ASSERT_GE(colours.size(), 300u);
    for (size_t k = 1; k < colours.size(); ++k) {
        ASSERT_NE(colours[k], 0);
        // Colours wrap from 255 straight back to 1, so colour 0 is never used.
        ASSERT_EQ(colours[k], colours[k - 1] == 255 ? 1 : colours[k - 1] + 1) << k;
    }
}

TEST_F(Mirror3, TheRandomChoiceWritesOneOfItsCombinations) {
    // Bit k-1 stands for pattern k, and bits 0 to 2 for the first, second and third mirror.
    const std::set<int> patternSets = {0x3, 0x6, 0x4, 0xC, 0x1, 0x5, 0xA, 0x2, 0x9};
    const std::set<int> mirrorSets = {0x3, 0x6, 0x4, 0x5, 0x1, 0x7, 0x2};
    setrec.mirrorRandom = 1;
    setrec.mirrorDelay = 2;
    for (int runNo = 0; runNo < 6; ++runNo) {
        // Pattern 1 and the first mirror are switched off before each run, so what is read
        // afterwards is what the random choice wrote.
        setrec.mirrorPattern1 = setrec.mirrorUseFirst = 0;
        run("50 key x\n");
        const int patterns = setrec.mirrorPattern1 | setrec.mirrorPattern2 << 1 | setrec.mirrorPattern3 << 2 |
                             setrec.mirrorPattern4 << 3;
        const int mirrors = setrec.mirrorUseFirst | setrec.mirrorUseSecond << 1 | setrec.mirrorUseThird << 2;
        EXPECT_TRUE(patternSets.count(patterns)) << patterns;
        EXPECT_TRUE(mirrorSets.count(mirrors)) << mirrors;
        pc::delay(1000);
    }
}

TEST_F(Mirror3, TheShowEndsOnABlankMenuScreen) {
    setrec.mirrorScreenMode = 0x13;
    run("300 key x\n");
    // Even after running in 0x13 the show ends in 0x101 with nothing on the screen.
    EXPECT_EQ(SV_getgmode(), 0x101);
    EXPECT_TRUE(inked().empty());
}

}  // namespace
}  // namespace velmora::test
