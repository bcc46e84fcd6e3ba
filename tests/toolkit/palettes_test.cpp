// The palette generators and their dispatchers, read back from the DAC.
#include "toolkit/palettes.h"

#include <set>

#include "tests/toolkit/draw_calls.h"
#include "tests/toolkit/show_fixture.h"

namespace velmora::test {
namespace {

class Palettes : public ShowTest {
protected:
    void SetUp() override {
        ShowTest::SetUp();
        bootMode(0x101);
    }
    // The generators draw from a fresh randomize(): a second later, another palette.
    void nextSecond() { pc::delay(1000); }
};

using Rgb = std::array<int, 3>;

struct Entry {
    const char* generator;
    int (*run)(int16_t);
    int entry;
    Rgb colour;
};

TEST_F(Palettes, FixedEntriesOfTheRamps) {
    const Entry cases[] = {
        {"grey", greyScalePal, 0, {0, 0, 0}},       {"grey", greyScalePal, 1, {0, 0, 0}},
        {"grey", greyScalePal, 2, {0, 0, 0}},       {"grey", greyScalePal, 3, {1, 1, 1}},
        {"grey", greyScalePal, 126, {62, 62, 62}},  {"grey", greyScalePal, 127, {63, 63, 63}},
        {"grey", greyScalePal, 130, {63, 63, 63}},  {"grey", greyScalePal, 131, {62, 62, 62}},
        {"grey", greyScalePal, 255, {0, 0, 0}},     {"four", fourColorPal, 31, {62, 0, 0}},
        {"four", fourColorPal, 32, {62, 0, 0}},     {"four", fourColorPal, 63, {0, 0, 0}},
        {"four", fourColorPal, 96, {0, 62, 0}},     {"four", fourColorPal, 160, {0, 0, 62}},
        {"four", fourColorPal, 224, {62, 62, 0}},   {"four", fourColorPal, 255, {0, 0, 0}},
        {"eight", eightColorPal, 15, {60, 0, 0}},   {"eight", eightColorPal, 16, {60, 0, 0}},
        {"eight", eightColorPal, 31, {0, 0, 0}},    {"eight", eightColorPal, 192, {21, 0, 0}},
        {"eight", eightColorPal, 207, {51, 30, 0}}, {"eight", eightColorPal, 240, {60, 60, 60}},
    };
    for (const Entry& c : cases) {
        distinctPalette();
        c.run(0);
        EXPECT_EQ(dac(c.entry), c.colour) << c.generator << " entry " << c.entry;
    }
}

TEST_F(Palettes, RandomShadesLeaveEntryZeroAlone) {
    for (int run = 0; run < 5; ++run) {
        SV_setDAC(0, 1, 2, 3);
        randomColorPal(0);
        EXPECT_EQ(dac(0), (Rgb{1, 2, 3}));
        nextSecond();
    }
}

TEST_F(Palettes, GeneratorsThatWriteEntryZeroMakeItBlack) {
    const std::pair<const char*, int (*)(int16_t)> generators[] = {
        {"pastel", pastelColorPal}, {"single", singleColorPal}, {"new1", new1Pal}, {"new2", new2Pal}, {"new3", new3Pal},
    };
    for (const auto& [name, run] : generators) {
        SV_setDAC(0, 9, 9, 9);
        run(0);
        EXPECT_EQ(dac(0), (Rgb{0, 0, 0})) << name;
    }
}

// new1Pal: each component moves by a fixed step of 1 or 2 and turns upward
// at the first entry where it is 0 or less and downward at the first entry
// where it is above 35. A component that overshoots below 0 is written as 0.
TEST_F(Palettes, New1BouncesAtZeroAndAboveThirtyFive) {
    for (int run = 0; run < 12; ++run) {
        new1Pal(0);
        for (int c = 0; c < 3; ++c) {
            std::vector<int> v;
            for (int j = 1; j < 256; ++j) v.push_back(dac(j)[c]);
            const int step = std::abs(v[1] - v[0]);
            ASSERT_TRUE(step == 1 || step == 2 || v[0] == 0 || v[1] == 0) << "run " << run << " component " << c;
            for (size_t j = 1; j + 1 < v.size(); ++j) {
                const int before = v[j] - v[j - 1], after = v[j + 1] - v[j];
                const bool turns = (before > 0) != (after > 0);
                const bool atLimit = v[j] <= 0 || v[j] > 35;
                EXPECT_EQ(turns, atLimit) << "run " << run << " component " << c << " entry " << j + 1 << ": "
                                          << v[j - 1] << " " << v[j] << " " << v[j + 1];
                EXPECT_GE(v[j], 0);
                EXPECT_LE(v[j], 37);
            }
        }
        nextSecond();
    }
}

TEST_F(Palettes, ComponentsStayWithinTheirRanges) {
    // 6-bit values hide nothing here: every write is seen as asked.
    struct Range {
        const char* name;
        int (*run)(int16_t);
        int low, high;
    };
    const Range ranges[] = {{"pastel", pastelColorPal, 15, 60},
                            {"new2", new2Pal, 0, 48},
                            {"new3", new3Pal, 1, 60},
                            {"random", randomColorPal, 0, 63}};
    for (const Range& r : ranges) {
        for (int run = 0; run < 6; ++run) {
            DrawCallLog log;
            r.run(0);
            for (const DrawCall& w : log.of(DrawCall::SetDac)) {
                if (w.colour == 0) continue;  // the black entry
                for (int v : {w.a, w.b, w.c}) {
                    EXPECT_GE(v, r.low) << r.name << " entry " << w.colour;
                    EXPECT_LE(v, r.high) << r.name << " entry " << w.colour;
                }
            }
            nextSecond();
        }
    }
}

TEST_F(Palettes, NumbersOutsideOneToNineChangeNothing) {
    for (int16_t number : {0, 10, -1, 255}) {
        distinctPalette();
        const auto before = palette();
        EXPECT_EQ(startPalette(number, 0), 0);
        EXPECT_EQ(palette(), before) << number;
    }
}

TEST_F(Palettes, SwitchingNeverKeepsTheCurrentPalette) {
    std::set<int> fromFour, fromZero;
    for (int run = 0; run < 60; ++run) {
        nextSecond();
        const int16_t next = switchPalettes(4, 0);
        EXPECT_NE(next, 4);
        EXPECT_GE(next, 1);
        EXPECT_LE(next, 9);
        fromFour.insert(next);
        fromZero.insert(switchPalettes(0, 0));
    }
    EXPECT_EQ(fromFour.size(), 8u);
    EXPECT_EQ(fromZero.size(), 9u);
}

TEST_F(Palettes, SwitchingInstallsThePaletteItNames) {
    // Greyscale, 4 colour and 8 colour have no random part to compare against.
    const std::map<int, int (*)(int16_t)> fixed = {{1, greyScalePal}, {3, fourColorPal}, {4, eightColorPal}};
    std::set<int> checked;
    for (int run = 0; run < 80 && checked.size() < fixed.size(); ++run) {
        nextSecond();
        const int16_t next = switchPalettes(0, 0);
        const auto it = fixed.find(next);
        if (it == fixed.end()) continue;
        const auto installed = palette();
        it->second(0);
        EXPECT_EQ(installed, palette()) << next;
        checked.insert(next);
    }
    EXPECT_EQ(checked.size(), fixed.size());
}

TEST_F(Palettes, EachEntryOfTheMainLoopPausesTheDelay) {
    struct Timing {
        const char* name;
        int16_t number;
        int pausedEntries;
    };
    // Entry 0 of the random-fade and pastel palettes is written apart,
    // without a pause; random shades do not write it at all.
    const Timing timings[] = {{"grey", 1, 256},  {"random", 2, 255}, {"four", 3, 256},
                              {"eight", 4, 256}, {"pastel", 5, 255}, {"single", 6, 256},
                              {"new1", 7, 255},  {"new2", 8, 255},   {"new3", 9, 255}};
    for (const Timing& t : timings) {
        const uint64_t start = nowMs();
        startPalette(t.number, 3);
        // Each write also waits for a retrace, so this is a lower bound.
        EXPECT_GE(nowMs() - start, static_cast<uint64_t>(t.pausedEntries * 3)) << t.name;
    }
}

}  // namespace
}  // namespace velmora::test
