// Weaver run in the test's own machine: the steps of a weave, the random
// choice, what each pattern stamps and where, the shift and clear cadences,
// and settings out of their range.
#include "shows/weaver.h"

#include <cmath>
#include <map>
#include <set>

#include "tests/toolkit/draw_calls.h"
#include "tests/toolkit/show_fixture.h"
#include "toolkit/byteimages.h"

namespace velmora::test {
namespace {

class Weaver : public ShowTest {
protected:
    void SetUp() override {
        ShowTest::SetUp();
        copyFromDist("weavepat.bif");
        copyFromDist("byte1.bif");
        setrec.weaverScreenMode = 0x101;
        setrec.weaverDuration = 1;
        setrec.weaverPalette = 1;
        setrec.weaverShiftAfter = 1;
    }
    void begin(int16_t mode, int16_t picture) {
        setrec.weaverScreenMode = mode;
        setrec.weaverPlotPattern = picture;
        weave::begin();
    }
    // One weave of pattern n; true when it ran to its end.
    static bool weaveOf(int n) {
        switch (n) {
            case 1:
                return weave::pattern1();
            case 2:
                return weave::pattern2();
            case 3:
                return weave::pattern3();
            default:
                return weave::pattern4();
        }
    }
    // The stamps of a weave: characters or pictures.
    static std::vector<DrawCall> stamps(const DrawCallLog& log) {
        std::vector<DrawCall> out;
        for (const DrawCall& c : log.calls)
            if (c.kind == DrawCall::Text || c.kind == DrawCall::BytePattern) out.push_back(c);
        return out;
    }
};

TEST_F(Weaver, AWeaveLastsItsDurationInScreenWidths) {
    // Pattern 1 draws four lines a step for a quarter of the steps; the
    // plotters stamp one cell a point a step. A duration below 1 is 1.
    const struct {
        int pattern;
        int16_t mode, picture, duration;
        int drawn;
    } cases[] = {
        {1, 0x101, 0, 1, 159 * 4}, {1, 0x13, 0, 1, 79 * 4}, {2, 0x101, 0, 1, 639},
        {2, 0x101, 1, 1, 639},     {2, 0x13, 1, 2, 638},    {3, 0x101, 1, 1, 4 * 639},
        {4, 0x101, 0, 1, 4 * 639}, {2, 0x101, 0, 0, 639},   {2, 0x13, 0, -7, 319},
    };
    for (const auto& c : cases) {
        setrec.weaverDuration = c.duration;
        setrec.weaverPattern3Type = 0;
        begin(c.mode, c.picture);
        const int xmax = SV_xmax(), ymax = SV_ymax();
        DrawCallLog log;
        ASSERT_TRUE(weaveOf(c.pattern));
        int drawn = static_cast<int>(stamps(log).size());
        if (c.pattern == 1) {
            for (const DrawCall& l : log.of(DrawCall::Line))
                drawn += (l.b == 2 && l.d == ymax - 2) || (l.a == 2 && l.c == xmax - 2);
        }
        EXPECT_EQ(drawn, c.drawn) << "pattern " << c.pattern << " mode " << c.mode << " duration " << c.duration;
        EXPECT_EQ(weave::weaves, 1);
    }
}

TEST_F(Weaver, OnlyThePlottersWaitTheDelay) {
    begin(0x13, 0);
    auto elapsed = [this](int pattern, int16_t delay) {
        setrec.weaverDelay = delay;
        const uint64_t start = nowMs();
        EXPECT_TRUE(weaveOf(pattern));
        return nowMs() - start;
    };
    EXPECT_EQ(elapsed(1, 50), elapsed(1, 0));
    EXPECT_GE(elapsed(2, 3), elapsed(2, 0) + 3 * 319);
    EXPECT_EQ(elapsed(4, -20), elapsed(4, 0));  // a negative delay is none
}

TEST_F(Weaver, TheRandomChoiceNeverRunsPatternOneWithAnother) {
    bootMode(0x101);
    std::set<int> seen;
    for (unsigned seed = 0; seed < 2000; ++seed) {
        pc::dosSrand(seed);
        setrec.weaverPattern3Type = -1;
        weave::chooseWeaves();
        const int on = setrec.weaverPattern1 | setrec.weaverPattern2 << 1 | setrec.weaverPattern3 << 2 |
                       setrec.weaverPattern4 << 3;
        seen.insert(on);
        if (setrec.weaverPattern1 == 1) {
            ASSERT_EQ(on, 1) << seed;
        }
        if (setrec.weaverPattern3 == 1) {
            ASSERT_TRUE(setrec.weaverPattern3Type >= 0 && setrec.weaverPattern3Type <= 2) << seed;
        } else {
            ASSERT_EQ(setrec.weaverPattern3Type, -1) << seed;
        }
    }
    EXPECT_EQ(seen, (std::set<int>{0x1, 0x2, 0x4, 0x8, 0x6, 0xC, 0xA, 0xE}));
}

TEST_F(Weaver, PatternFourPlotsCharactersEvenInPictureMode) {
    const std::set<int> codes(weave::kPlotCharacters + 1, weave::kPlotCharacters + weave::kCharacters);
    for (int16_t picture : {1, 0}) {
        begin(0x101, picture);
        for (int w = 0; w < 3; ++w) {
            DrawCallLog log;
            ASSERT_TRUE(weave::pattern4());
            EXPECT_TRUE(log.of(DrawCall::BytePattern).empty());
            const auto text = log.of(DrawCall::Text);
            ASSERT_EQ(text.size(), 4u * 639u);
            std::set<int> used;
            for (const DrawCall& t : text) used.insert(t.c);
            ASSERT_EQ(used.size(), 1u);  // one character a weave
            if (picture == 1)
                EXPECT_EQ(*used.begin(), 0x01);  // the smiling face
            else
                EXPECT_EQ(codes.count(*used.begin()), 1u) << *used.begin();
        }
    }
}

TEST_F(Weaver, EveryCellLiesOnTheScreen) {
    // Patterns 2 to 4 in both plot modes, pattern 3 in its three layouts.
    // Pattern 4 starts with the velocities the last weave left (up to 3),
    // so its first steps may overhang an edge by up to 2 pixels, clipped.
    for (int16_t mode : {0x13, 0x101, 0x105}) {
        for (int16_t picture : {0, 1}) {
            begin(mode, picture);
            for (const auto& [pattern, layout] : {std::pair{2, 0}, {3, 0}, {3, 1}, {3, 2}, {4, 0}}) {
                setrec.weaverPattern3Type = static_cast<int16_t>(layout);
                const int slack = pattern == 4 ? 2 : 0;
                const int left = -slack, top = -slack, right = SV_xres() + slack, bottom = SV_yres() + slack;
                DrawCallLog log;
                ASSERT_TRUE(weaveOf(pattern));
                for (const DrawCall& s : stamps(log)) {
                    const bool text = s.kind == DrawCall::Text;
                    const int w = text ? 8 : kStampSide, h = text ? SV_charht() : kStampSide;
                    ASSERT_TRUE(s.a >= left && s.b >= top && s.a + w <= right && s.b + h <= bottom)
                        << "mode " << mode << " picture " << picture << " pattern " << pattern << " layout " << layout
                        << " at " << s.a << "," << s.b;
                }
            }
            // Pattern 3's picture cell is given back.
            EXPECT_EQ(weave::cellWidth[1], weave::cellWidth[0]);
            EXPECT_EQ(weave::cellHeight[1], weave::cellHeight[0]);
        }
    }
}

TEST_F(Weaver, PatternThreeTypeTwoDrawsOneToFourPoints) {
    // n = random(20) + 1 after the layout: P2 from 15, P3 from 19, P4 at 20.
    // Each weave is seeded from the clock's second and stopped by a waiting
    // key after its first step.
    begin(0x101, 1);
    setrec.weaverPattern3Type = 2;
    std::map<int, int> points;
    const int runs = 4000;
    for (int run = 0; run < runs; ++run) {
        pc::delay(1000);
        pc::pushKey(m(), 'x');
        DrawCallLog log;
        ASSERT_FALSE(weave::pattern3());
        ++points[static_cast<int>(log.of(DrawCall::BytePattern).size())];
        pc::flushKeys(m());
    }
    const std::pair<int, int> expected[] = {{1, 14}, {2, 4}, {3, 1}, {4, 1}};
    for (const auto& [n, twentieths] : expected)
        EXPECT_NEAR(points[n], runs * twentieths / 20, 4 * std::sqrt(runs * twentieths / 20.0)) << n << " points";
    EXPECT_EQ(points[1] + points[2] + points[3] + points[4], runs);
}

TEST_F(Weaver, PalettesShiftAndScreensClearByTheWeaveCounter) {
    // Shift-after below 1 works as 1, a negative clear-after as 0 (never).
    const struct {
        int16_t shiftAfter, clearAfter;
        std::set<int> shifts, clears;
    } cases[] = {
        {1, 0, {1, 2, 3, 4, 5, 6}, {}},
        {3, 2, {3, 6}, {2, 4, 6}},
        {0, -4, {1, 2, 3, 4, 5, 6}, {}},
        {7, 5, {}, {5}},
    };
    for (const auto& c : cases) {
        setrec.weaverPaletteShift = 1;
        setrec.weaverShiftAfter = c.shiftAfter;
        setrec.weaverClearAfter = c.clearAfter;
        begin(0x13, 0);
        std::set<int> shifts, clears;
        for (int w = 1; w <= 6; ++w) {
            const int16_t before = weave::palette;
            // Patterns 2 and 4 take turns: the counter counts weaves of any pattern.
            ASSERT_TRUE(weaveOf(w % 2 == 0 ? 4 : 2));
            if (weave::palette != before) shifts.insert(w);
            if (inked().empty()) clears.insert(w);
        }
        EXPECT_EQ(shifts, c.shifts) << c.shiftAfter << "/" << c.clearAfter;
        EXPECT_EQ(clears, c.clears) << c.shiftAfter << "/" << c.clearAfter;
    }
}

TEST_F(Weaver, PatternTwoKeepsItsDirectionFromWeaveToWeave) {
    begin(0x101, 0);
    weave::dx = -1;
    weave::dy = +1;
    for (int w = 0; w < 3; ++w) {
        const int16_t dx = weave::dx, dy = weave::dy;
        DrawCallLog log;
        ASSERT_TRUE(weave::pattern2());
        const auto text = log.of(DrawCall::Text);
        ASSERT_GE(text.size(), 2u);
        EXPECT_EQ(text[1].a - text[0].a, dx) << w;
        EXPECT_EQ(text[1].b - text[0].b, dy) << w;
    }
}

TEST_F(Weaver, WithoutItsPicturesThePictureModeEndsAfterTheReports) {
    std::filesystem::remove("weavepat.bif");
    setrec.weaverPlotPattern = 1;
    setrec.weaverPattern2 = 1;
    setrec.weaverScreenMode = 0x13;
    script("500 key Enter\n1000 key Enter\n30000 key x\n");
    const uint64_t start = nowMs();
    DrawCallLog log;
    EXPECT_EQ(weaver(), 0);
    EXPECT_LT(nowMs() - start, 30000u);
    EXPECT_TRUE(stamps(log).empty());
    EXPECT_EQ(SV_getgmode(), 0x101);
}

}  // namespace
}  // namespace velmora::test
