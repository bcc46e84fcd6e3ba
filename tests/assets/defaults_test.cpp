// The configuration files the asset tool ships: every value within its
// range, the cross-field rules kept, password protection off.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "config/config.h"

int errorMsg(const char*) { return 0; }
void abortprogram() { std::abort(); }

namespace {

// Reads a shipped file whole and in binary from the directory the VELMORA_DIST_DIR macro names. A
// file that cannot be opened gives an empty string, which the size assertions and the emptiness
// check below then catch.
std::string readDist(const char* name) {
    std::ifstream in(std::string(VELMORA_DIST_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Exactly the five mode numbers the system test sets; any other value in a screen-mode field is
// out of range.
bool isScreenMode(int v) { return v == 0x13 || v == 0x100 || v == 0x101 || v == 0x103 || v == 0x105; }

TEST(DefaultConfiguration, EveryValueLiesInItsRange) {
    const std::string a = readDist("VM4A.CFG");
    // The size must match exactly before decoding, so a truncated or padded file stops the test
    // here instead of yielding a record with some fields left zero.
    ASSERT_EQ(a.size(), kSetRecordBytes);
    SetRecord d{};
    // decodeSetRecord fills d from the raw bytes, and every check below reads only d.
    decodeSetRecord(reinterpret_cast<const unsigned char*>(a.data()), a.size(), d);
    struct Range {
        const char* name;
        // A lo of -1 marks a field that must hold one of isScreenMode's five numbers instead of
        // lying in [lo, hi], and hi is then unused. For example, 0x101 passes and 0x102 fails.
        int value, lo, hi;  // lo -1: a screen mode number
    } ranges[] = {
        {"mirrorDelay", d.mirrorDelay, 0, 32000},
        {"mirrorDepth", d.mirrorDepth, 10, 80},
        {"mirrorPattern1", d.mirrorPattern1, 0, 1},
        {"mirrorPattern2", d.mirrorPattern2, 0, 1},
        {"mirrorPattern3", d.mirrorPattern3, 0, 1},
        {"mirrorScreenMode", d.mirrorScreenMode, -1, -1},
        {"mirrorPaletteShift", d.mirrorPaletteShift, 0, 1},
        {"mirrorShiftAfter", d.mirrorShiftAfter, 1, 32000},
        {"mirrorPattern4", d.mirrorPattern4, 0, 1},
        {"mirrorShape", d.mirrorShape, 0, 3},
        {"mirrorPalette", d.mirrorPalette, 1, 9},
        {"mirrorRandom", d.mirrorRandom, 0, 1},
        {"mirrorClearAfter", d.mirrorClearAfter, 0, 32000},
        {"mirrorUseFirst", d.mirrorUseFirst, 0, 1},
        {"mirrorUseSecond", d.mirrorUseSecond, 0, 1},
        {"mirrorUseThird", d.mirrorUseThird, 0, 1},
        {"weaverDelay", d.weaverDelay, 0, 32000},
        {"weaverPalette", d.weaverPalette, 1, 9},
        {"weaverPaletteShift", d.weaverPaletteShift, 0, 1},
        {"weaverPattern3Type", d.weaverPattern3Type, 0, 2},
        {"weaverPlotPattern", d.weaverPlotPattern, 0, 1},
        {"weaverShiftAfter", d.weaverShiftAfter, 1, 32000},
        {"weaverScreenMode", d.weaverScreenMode, -1, -1},
        {"weaverPattern1", d.weaverPattern1, 0, 1},
        {"weaverPattern2", d.weaverPattern2, 0, 1},
        {"weaverPattern3", d.weaverPattern3, 0, 1},
        {"weaverPattern4", d.weaverPattern4, 0, 1},
        {"weaverClearAfter", d.weaverClearAfter, 0, 32000},
        {"weaverRandom", d.weaverRandom, 0, 1},
        {"weaverDuration", d.weaverDuration, 1, 32000},
        {"messageFloat", d.messageFloat, 0, 1},
        {"messageZoomType", d.messageZoomType, 0, 2},
        {"messageZoom", d.messageZoom, 0, 1},
        {"messageSingleChar", d.messageSingleChar, 0, 1},
        {"messageRise", d.messageRise, 0, 1},
        {"messageScatter", d.messageScatter, 0, 1},
        {"messagePalette", d.messagePalette, 1, 9},
        {"messagePaletteShift", d.messagePaletteShift, 0, 1},
        {"messageScreenMode", d.messageScreenMode, -1, -1},
        {"messageRandom", d.messageRandom, 0, 1},
        {"messageFloatDuration", d.messageFloatDuration, 1, 32000},
        {"messageFade", d.messageFade, 0, 1},
        {"prismDelay", d.prismDelay, 0, 32000},
        {"prismShiftRate", d.prismShiftRate, 1, 32000},
        {"prismMaxStep", d.prismMaxStep, 2, 30},
        {"prismMinStep", d.prismMinStep, 1, 10},
        {"prismRepeatLimit", d.prismRepeatLimit, 1, 32000},
        {"prismRandom", d.prismRandom, 0, 1},
        {"prismClearAfter", d.prismClearAfter, 0, 32000},
        {"prismPattern1", d.prismPattern1, 0, 1},
        {"prismPattern2", d.prismPattern2, 0, 1},
        {"prismPattern3", d.prismPattern3, 0, 1},
        {"prismPattern4", d.prismPattern4, 0, 1},
        {"prismPattern5", d.prismPattern5, 0, 1},
        {"prismScreenMode", d.prismScreenMode, -1, -1},
        {"menuFadeSteps", d.menuFadeSteps, 0, 32000},
        {"menuFadeDelay", d.menuFadeDelay, 0, 32000},
        {"paletteClearDelay", d.paletteClearDelay, 0, 32000},
        {"pcxPictureCount", d.pcxPictureCount, 1, 5},
        {"pcxDisplayTime", d.pcxDisplayTime, 1, 32000},
        {"pcxFadeSteps", d.pcxFadeSteps, 0, 32000},
        {"pcxFadeDelay", d.pcxFadeDelay, 0, 32000},
        {"pcxClearType", d.pcxClearType, 0, 1},
        {"pcxRandomOrder", d.pcxRandomOrder, 0, 1},
        {"timeSpaceClockSize", d.timeSpaceClockSize, 1, 4},
        {"timeSpaceScreenMode", d.timeSpaceScreenMode, -1, -1},
        {"timeSpacePlanets", d.timeSpacePlanets, 0, 1},
        {"timeSpaceShowTime", d.timeSpaceShowTime, 0, 1},
        {"timeSpaceDelay", d.timeSpaceDelay, 10, 32000},
        {"timeSpace12Hour", d.timeSpace12Hour, 0, 1},
        {"doodleDrawPalette", d.doodleDrawPalette, 0, 9},
        {"doodleDisplayPalette", d.doodleDisplayPalette, 0, 9},
        {"doodleDrawSize", d.doodleDrawSize, 1, 99},
        {"doodlePaletteDelay", d.doodlePaletteDelay, 0, 32000},
        {"doodleByteImage", d.doodleByteImage, 0, 3},
        {"doodleDrawColor", d.doodleDrawColor, 0, 255},
        {"menagerieDelay", d.menagerieDelay, 0, 32000},
        {"messageDelay", d.messageDelay, 0, 32000},
        {"passwordEnabled", d.passwordEnabled, 0, 1},
        {"serenadeVolume", d.serenadeVolume, 0, 255},
        {"serenadeDelay", d.serenadeDelay, 0, 32000},
        {"serenadeClearRate", d.serenadeClearRate, 0, 32000},
        {"serenadeRandomMusic", d.serenadeRandomMusic, 0, 1},
        {"menagerieBackPatterns", d.menagerieBackPatterns, 0, 32000},
        {"menagerieForeAPatterns", d.menagerieForeAPatterns, 0, 32000},
        {"menagerieForeBPatterns", d.menagerieForeBPatterns, 0, 32000},
        {"menagerieCenterPatterns", d.menagerieCenterPatterns, 0, 32000},
        {"menageriePalette", d.menageriePalette, 0, 9},
        {"menagerieClearRate", d.menagerieClearRate, 0, 32000},
        {"menagerieShiftQty", d.menagerieShiftQty, 0, 32000},
        {"menagerieScreenMode", d.menagerieScreenMode, -1, -1},
        {"nightDayDelay", d.nightDayDelay, 1, 20},
        {"nightDayStars", d.nightDayStars, 0, 1},
        {"nightDayLights", d.nightDayLights, 0, 1},
        {"nightDayFlying", d.nightDayFlying, 0, 1},
        {"nightDayStreet", d.nightDayStreet, 0, 1},
        {"nightDayFrequency", d.nightDayFrequency, 1, 19},
    };
    // Each row is checked separately and carries its name in the message, so one run reports every
    // field out of range, not just the first.
    for (const auto& r : ranges) {
        if (r.lo < 0) {
            EXPECT_TRUE(isScreenMode(r.value)) << r.name << " = " << r.value;
        } else {
            EXPECT_GE(r.value, r.lo) << r.name;
            EXPECT_LE(r.value, r.hi) << r.name;
        }
    }
    // The minimum step must be strictly below the maximum: 10 and 30 pass, but 10 and 10 fail even
    // though each lies in its own range.
    EXPECT_LT(d.prismMinStep, d.prismMaxStep);
    // This is narrower than the range table: 0x13 and 0x100 pass isScreenMode but are refused for
    // the menagerie show.
    EXPECT_TRUE(d.menagerieScreenMode == 0x101 || d.menagerieScreenMode == 0x103 || d.menagerieScreenMode == 0x105);
    // In mode 0x13 the mirror depth is held to 50, below the general limit of 80.
    if (d.mirrorScreenMode == 0x13) {
        EXPECT_LE(d.mirrorDepth, 50);
    }
    // Both options must be off in the shipped file, even though the table above allows 1 for each.
    EXPECT_EQ(d.messageRise, 0);
    EXPECT_EQ(d.passwordEnabled, 0);
}

// Slow spots too rare for sampled key presses to meet reliably: none of
// them looks at the keyboard until it is over.
TEST(DefaultConfiguration, NoPartOfAShowWithoutAPollOutlastsTwoSeconds) {
    // The file is decoded as in the range test. Each expectation below bounds one stretch of
    // drawing that never reads the keyboard, using the timings given beside it.
    const std::string a = readDist("VM4A.CFG");
    ASSERT_EQ(a.size(), kSetRecordBytes);
    SetRecord d{};
    decodeSetRecord(reinterpret_cast<const unsigned char*>(a.data()), a.size(), d);
    // A palette sweep with a delay waits a retrace per colour: over 4 s.
    EXPECT_EQ(d.paletteClearDelay, 0);
    // The screen-clearing effects: a stamp storm of 5600 stamps, each
    // followed by the stamp delay, and a tile collapse of 80 tiles of 25 ms.
    EXPECT_EQ(d.mirrorClearAfter, 0);
    // A value of zero turns each clearing effect off. The tile collapse alone, at 80 tiles of 25
    // ms, already takes 2000 ms, the whole limit.
    EXPECT_EQ(d.weaverClearAfter, 0);
    EXPECT_EQ(d.prismClearAfter, 0);
    // A flight of up to 286 steps of 10 ms each.
    EXPECT_EQ(d.nightDayFlying, 0);
    // Rad Azare's third pattern: four sweeps of lines from a point to the
    // whole border of 640x480, one line per step, a delay after each.
    EXPECT_LE(d.prismDelay * 2 * (639 + 479) / d.prismMinStep, 1600) << "ms";
    // The closing fade: two fades, each step at least one retrace.
    EXPECT_LE(d.menuFadeSteps, 8);
}

// VM4B.CFG is copied straight into StrRecord with memcpy, with no decoder in between, so each
// field's position in the struct must be its position in the file.
TEST(DefaultConfiguration, TextsAreTerminatedWithinTheirFields) {
    const std::string b = readDist("VM4B.CFG");
    ASSERT_EQ(b.size(), kStrRecordBytes);
    StrRecord t{};
    std::memcpy(&t, b.data(), sizeof t);
    // memchr searches for a NUL within each field's own bytes only. Without one, strlen and the
    // file name use below would run on into the next field.
    EXPECT_NE(std::memchr(t.screenMessageText, 0, sizeof t.screenMessageText), nullptr);
    EXPECT_NE(std::memchr(t.password, 0, sizeof t.password), nullptr);
    // musicFileName is used as a file name below, so it needs a terminator inside its field before
    // it can be passed on.
    EXPECT_NE(std::memchr(t.musicFileName, 0, sizeof t.musicFileName), nullptr);
    // The message must not be empty, meaning its first byte is not NUL.
    EXPECT_GT(std::strlen(t.screenMessageText), 0u);
    // The song Serenade falls back on ships beside the programs.
    EXPECT_FALSE(readDist(t.musicFileName).empty()) << t.musicFileName;
}

}  // namespace
