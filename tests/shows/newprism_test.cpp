// Rad Azare run in the test's own machine: the random choice, the line
// modes of the patterns, pattern 1's fans, the counters across
// repetitions, and settings a hand-edited file may hold.
#include "shows/newprism.h"

#include <climits>
#include <set>
#include <utility>

#include "pc/sys.h"
#include "tests/toolkit/draw_calls.h"
#include "tests/toolkit/show_fixture.h"

namespace velmora::test {
namespace {

// Every line mode the code sets, with the number of calls the running log
// held at that moment (the test program wraps SV_setlinemode).
DrawCallLog* modeLog = nullptr;
std::vector<std::pair<size_t, int>> modeChanges;

}  // namespace
}  // namespace velmora::test

extern "C" {
void __real__Z14SV_setlinemodes(int16_t);
void __wrap__Z14SV_setlinemodes(int16_t mode) {
    using namespace velmora::test;
    if (modeLog != nullptr) modeChanges.emplace_back(modeLog->calls.size(), mode);
    __real__Z14SV_setlinemodes(mode);
}
}

namespace velmora::test {
namespace {

class NewPrism : public ShowTest {
protected:
    void SetUp() override {
        ShowTest::SetUp();
        copyFromDist("byte1.bif");
        setrec.prismDelay = 1;
        setrec.prismShiftRate = 1000;
        setrec.prismMaxStep = 10;
        setrec.prismMinStep = 2;
        setrec.prismRepeatLimit = 2;
        setrec.prismScreenMode = 0x101;
        prism::shiftCounter = prism::clearCounter = 0;
        prism::palette = 1;
    }
    void TearDown() override {
        modeLog = nullptr;
        modeChanges.clear();
        ShowTest::TearDown();
    }
    void screen(uint16_t mode) {
        bootMode(mode);
        prism::measureScreen();
        colsetting = 1;
    }
    static bool runs(int pattern, int16_t s) {
        switch (pattern) {
            case 2:
                return prism::pattern2(s);
            case 3:
                return prism::pattern3(s);
            default:
                return prism::pattern4(s);
        }
    }
};

TEST_F(NewPrism, TheRandomChoiceNeverRepeatsAndNeverStartsWithPattern1) {
    int16_t* const switches[5] = {&setrec.prismPattern1, &setrec.prismPattern2, &setrec.prismPattern3,
                                  &setrec.prismPattern4, &setrec.prismPattern5};
    std::set<int> firsts, seen;
    for (uint16_t seed = 0; seed < 200; ++seed) {
        pc::dosSrand(seed);
        prism::previousPick = 1;
        for (int16_t* s : switches) *s = 1;
        int16_t last = 1;
        for (int pass = 0; pass < 50; ++pass) {
            const int16_t p = prism::pickPattern();
            ASSERT_NE(p, last) << "seed " << seed << " pass " << pass;
            if (pass == 0) firsts.insert(p);
            seen.insert(p);
            for (int n = 1; n <= 5; ++n) ASSERT_EQ(*switches[n - 1], n == p ? 1 : 0);
            last = p;
        }
    }
    EXPECT_EQ(firsts, (std::set<int>{2, 3, 4, 5}));
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 5}));
}

TEST_F(NewPrism, EvenStepsDrawPatterns2To4InXorSoASecondSweepRestoresThePixels) {
    for (int pattern : {2, 4}) {
        for (int16_t s : {2, 4, 3, 5}) {
            screen(0x101);
            fillPattern();
            const std::vector<uint8_t> before = page();
            for (int sweep = 0; sweep < 2; ++sweep) {
                pc::dosSrand(99);
                colsetting = 7;
                ASSERT_TRUE(runs(pattern, s));
            }
            const bool restored = page() == before;
            EXPECT_EQ(restored, s % 2 == 0) << "pattern " << pattern << " step " << s;
            // Pattern 4 keeps its mode through its repetitions.
            if (pattern == 2) {
                EXPECT_EQ(draw::detail::kit.lineMode, 0);
            }
        }
    }
    // Pattern 3 draws its first two fans by the parity and the mirrored two
    // in replace mode.
    for (int16_t s : {4, 5}) {
        screen(0x101);
        DrawCallLog log;
        modeLog = &log;
        modeChanges.clear();
        ASSERT_TRUE(prism::pattern3(s));
        std::vector<int> modes;  // the mode of every line, in order
        size_t change = 0;
        int mode = 0;
        for (size_t k = 0; k < log.calls.size(); ++k) {
            while (change < modeChanges.size() && modeChanges[change].first <= k) mode = modeChanges[change++].second;
            if (log.calls[k].kind == DrawCall::Line) modes.push_back(mode);
        }
        ASSERT_FALSE(modes.empty());
        // The sweeps along the height and the width: (ymax / s) and
        // (xmax / s) positions of two lines each.
        const size_t firstHalf = 2 * (static_cast<size_t>((479 - s + s - 1) / s) + (639 - s + s - 1) / s);
        ASSERT_EQ(modes.size(), 2 * firstHalf);
        for (size_t k = 0; k < modes.size(); ++k)
            ASSERT_EQ(modes[k], k < firstHalf ? (s % 2 == 0 ? 1 : 0) : 0) << "step " << s << " line " << k;
        EXPECT_EQ(draw::detail::kit.lineMode, 0);
        modeLog = nullptr;
    }
}

TEST_F(NewPrism, Pattern1WithOneFocalPointStepsAtLeast3AndNeverWaits) {
    const struct {
        int16_t drawn, focalPoints, step;
    } steps[] = {{1, 1, 3}, {2, 1, 3}, {3, 1, 3}, {7, 1, 7}, {1, 2, 1}, {2, 3, 2}, {25, 2, 10}, {25, 1, 10}};
    for (const auto& c : steps)
        EXPECT_EQ(prism::fanStep(c.drawn, c.focalPoints), c.step) << c.drawn << " with " << c.focalPoints;

    setrec.prismDelay = 1000;
    for (int16_t k : {1, 2}) {
        screen(0x101);
        DrawCallLog log;
        const uint64_t start = nowMs();
        ASSERT_TRUE(prism::pattern1(3, k));
        const uint64_t elapsed = nowMs() - start;
        // Positions of the four edges, every third pixel.
        const uint64_t positions = 2 * ((639 + 2) / 3 + (479 + 2) / 3);
        const auto lines = log.of(DrawCall::Line);
        ASSERT_EQ(lines.size(), positions * static_cast<size_t>(k));
        EXPECT_EQ(lines[static_cast<size_t>(k)].c - lines[0].c, 3);  // along the top edge
        if (k == 1) {
            // The colour walk writes the colour just chosen at every
            // position, paced by the retrace only.
            const auto dac = log.of(DrawCall::SetDac);
            ASSERT_EQ(dac.size(), positions);
            for (const DrawCall& d : dac) {
                ASSERT_EQ(d.colour, d.colsetting);
                ASSERT_TRUE(d.a >= 1 && d.a <= 63 && d.b >= 1 && d.b <= 63 && d.c >= 1 && d.c <= 63);
            }
            EXPECT_LT(elapsed, positions * 40);
        } else {
            EXPECT_TRUE(log.of(DrawCall::SetDac).empty());
            EXPECT_GE(elapsed, positions * 1000);
        }
    }
}

TEST_F(NewPrism, CountersShiftAndClearAfterTheirRepetitions) {
    screen(0x101);
    const struct {
        int16_t shiftRate, clearAfter;
        std::vector<int> shiftsAt, clearsAt;  // repetitions, from 1
    } cases[] = {
        {1, 0, {1, 2, 3, 4, 5, 6}, {}},
        {0, -7, {1, 2, 3, 4, 5, 6}, {}},  // out of range: as 1 and 0
        {3, 2, {3, 6}, {2, 4, 6}},
        {1000, 5, {}, {5}},
    };
    for (const auto& c : cases) {
        setrec.prismShiftRate = c.shiftRate;
        setrec.prismClearAfter = c.clearAfter;
        prism::shiftCounter = prism::clearCounter = 0;
        std::vector<int> shifts, clears;
        for (int r = 1; r <= 6; ++r) {
            const int16_t before = prism::palette;
            DrawCallLog log;
            prism::countRepetition(false);
            if (prism::palette != before) shifts.push_back(r);
            if (!log.of(DrawCall::ClearScreen).empty()) clears.push_back(r);
        }
        EXPECT_EQ(shifts, c.shiftsAt) << "shift rate " << c.shiftRate;
        EXPECT_EQ(clears, c.clearsAt) << "clear after " << c.clearAfter;
    }
}

TEST_F(NewPrism, WithEveryPatternOffTheShowOnlyPolls) {
    DrawCallLog log;
    const uint64_t start = nowMs();
    script("2000 key x\n");
    EXPECT_EQ(newPrism(), 0);
    EXPECT_TRUE(log.of(DrawCall::Line).empty());
    EXPECT_EQ(log.of(DrawCall::ClearScreen).size(), 1u);  // the ending's own
    EXPECT_LT(nowMs() - start, 3000u);
    EXPECT_FALSE(pc::kbhit());
}

TEST_F(NewPrism, SettingsOfAHandEditedFileAreKeptInRange) {
    const struct {
        int16_t delay, maxStep, minStep, repeatLimit;
        prism::Settings expected;
    } cases[] = {
        {0, 0, 0, 0, {0, 1, 2, 1, 1, 0, 0}},
        {-5, 100, 50, -3, {0, 1, 30, 10, 1, 0, 0}},
        {32767, 5, 7, 32767, {32000, 1, 5, 4, 32000, 0, 0}},
    };
    for (const auto& c : cases) {
        setrec.prismDelay = c.delay;
        setrec.prismMaxStep = c.maxStep;
        setrec.prismMinStep = c.minStep;
        setrec.prismRepeatLimit = c.repeatLimit;
        setrec.prismShiftRate = -1;
        const prism::Settings s = prism::settings();
        EXPECT_EQ(std::tie(s.delay, s.shiftRate, s.maxStep, s.minStep, s.repeatLimit),
                  std::tie(c.expected.delay, c.expected.shiftRate, c.expected.maxStep, c.expected.minStep,
                           c.expected.repeatLimit))
            << c.delay << " " << c.maxStep << " " << c.minStep << " " << c.repeatLimit;
    }
    // Zero steps and repetition limits draw and end at a key.
    setrec = SetRecord{};
    setrec.prismRandom = 1;
    setrec.paletteClearDelay = -100;
    setrec.prismScreenMode = 0x102;  // no such mode: 640x480
    DrawCallLog log;
    script("3000 key x\n");
    const uint64_t start = nowMs();
    EXPECT_EQ(newPrism(), 0);
    EXPECT_LT(nowMs() - start, 4000u);
    EXPECT_GT(log.of(DrawCall::Line).size(), 100u);
    EXPECT_EQ(SV_xres(), 640);
}

TEST_F(NewPrism, AKeyEndsTheRunningPatternAtItsNextPoll) {
    // Pattern 2 polls after every position: with 100 ms of delay a key at
    // 1 s ends it after about ten positions of four lines.
    setrec.prismDelay = 100;
    setrec.prismPattern2 = 1;
    setrec.prismRepeatLimit = 100;
    DrawCallLog log;
    script("1000 key x\n");
    EXPECT_EQ(newPrism(), 0);
    const size_t lines = log.of(DrawCall::Line).size();
    EXPECT_GE(lines, 36u);
    EXPECT_LE(lines, 48u);
}

}  // namespace
}  // namespace velmora::test
