// The settings screens' entries by kind, each run through the real program:
// a screen letter on the command line, the letter and value typed, Enter to
// leave the screen, X to leave the menu; then the bytes of VM4A.CFG.
#include <string>
#include <vector>

#include "tests/settings/settings_fixture.h"

namespace {

using velmora::test::FieldValue;
using velmora::test::ProgramRun;
using velmora::test::typedLines;

// One run of the settings program on a single screen: the starting changes, what is typed there,
// and the fields of VM4A.CFG that must result; fields not named in expected are not checked.
struct EntryCase {
    // A label printed with each failed expectation, to tell the cases apart.
    const char* what;
    const char* screen;                // the menu letter of the screen
    std::vector<FieldValue> before;    // changed from the shipped settings
    std::vector<std::string> typed;    // lines typed on the screen
    std::vector<FieldValue> expected;  // in VM4A.CFG afterwards
};

class Entries : public velmora::test::SettingsProgram {
protected:
    // Runs each case as its own program run, starting from the shipped settings plus that case's
    // before, so a case never sees what an earlier one wrote.
    void check(const std::vector<EntryCase>& cases) {
        for (const EntryCase& c : cases) {
            startFrom(c.before);
            std::vector<std::string> lines = c.typed;
            // An empty line is Enter alone, which leaves the screen so that the X that follows
            // reaches the menu and ends the program.
            lines.push_back("");  // leaves the screen
            const ProgramRun r = vm4menus(c.screen, typedLines(lines) + "500 key X\n");
            EXPECT_EQ(r.exitCode, 0) << c.what << ": " << r.err;
            const SetRecord after = config();
            // v.field is a pointer to a SetRecord member; after.*v.field reads that member from
            // the record just loaded.
            for (const FieldValue& v : c.expected) EXPECT_EQ(after.*v.field, v.value) << c.what;
        }
    }
};

using S = SetRecord;

// Worked examples from the table: 40000 and 99999 become the limit 32000; 123456 keeps its first
// five digits, 12345; a letter or minus sign makes the whole entry 0, and some fields then raise
// that 0 to a floor, as 12x becoming 10 for the clock's delay and Enter alone becoming 1 for the
// night and day delay. Limits differ by field: 25 is 20 for the night and day delay but 19 for its
// frequency, 256 is 255 for the volume, 100 is 99 for the doodle size.
TEST_F(Entries, NumbersAreCheckedAndClampedToTheirLimits) {
    check({
        {"above the limit is the limit", "M", {}, {"A", "40000"}, {{&S::mirrorDelay, 32000}}},
        {"99999 is the limit too", "S", {}, {"A", "99999"}, {{&S::messageDelay, 32000}}},
        {"a letter makes it 0", "M", {{&S::mirrorDelay, 5}}, {"A", "12a"}, {{&S::mirrorDelay, 0}}},
        {"a minus sign makes it 0", "E", {{&S::menagerieDelay, 9}}, {"A", "-5"}, {{&S::menagerieDelay, 0}}},
        {"leading zeros", "M", {}, {"a", "007"}, {{&S::mirrorDelay, 7}}},
        {"five digits count", "W", {}, {"A", "123456"}, {{&S::weaverDelay, 12345}}},
        {"Enter alone is 0", "E", {{&S::menagerieDelay, 9}}, {"A", ""}, {{&S::menagerieDelay, 0}}},
        {"Enter alone raised to 1", "I", {{&S::nightDayDelay, 7}}, {"A", ""}, {{&S::nightDayDelay, 1}}},
        {"12x raised to 10", "T", {}, {"A", "12x"}, {{&S::timeSpaceDelay, 10}}},
        {"night and day", "I", {}, {"A", "25", "B", "25"}, {{&S::nightDayDelay, 20}, {&S::nightDayFrequency, 19}}},
        {"night and day frequency 0", "I", {}, {"B", "0"}, {{&S::nightDayFrequency, 1}}},
        {"serenade",
         "R",
         {},
         {"A", "40000", "B", "256", "C", "77"},
         {{&S::serenadeDelay, 32000}, {&S::serenadeVolume, 255}, {&S::serenadeClearRate, 77}}},
        {"doodle",
         "D",
         {},
         {"A", "12", "B", "3", "C", "0", "D", "40000", "F", "300"},
         {{&S::doodleDrawPalette, 9},
          {&S::doodleDisplayPalette, 3},
          {&S::doodleDrawSize, 1},
          {&S::doodlePaletteDelay, 32000},
          {&S::doodleDrawColor, 255}}},
        {"doodle size", "D", {}, {"C", "100"}, {{&S::doodleDrawSize, 99}}},
        {"clock", "T", {}, {"A", "9", "E", "0"}, {{&S::timeSpaceDelay, 10}, {&S::timeSpaceClockSize, 1}}},
        {"clock size", "T", {}, {"E", "9"}, {{&S::timeSpaceClockSize, 4}}},
        {"clock size Enter alone", "T", {}, {"E", ""}, {{&S::timeSpaceClockSize, 1}}},
        {"menagerie",
         "E",
         {},
         {"B", "1", "C", "2", "D", "3", "E", "4", "G", "10", "H", "5", "I", "6"},
         {{&S::menagerieBackPatterns, 1},
          {&S::menagerieForeAPatterns, 2},
          {&S::menagerieForeBPatterns, 3},
          {&S::menagerieCenterPatterns, 4},
          {&S::menageriePalette, 9},
          {&S::menagerieShiftQty, 5},
          {&S::menagerieClearRate, 6}}},
        {"pcx",
         "P",
         {},
         {"A", "0", "C", "40000", "D", "9", "E", "9"},
         {{&S::pcxDisplayTime, 1}, {&S::pcxFadeSteps, 32000}, {&S::pcxFadeDelay, 9}, {&S::pcxPictureCount, 5}}},
        {"pcx pictures 0", "P", {}, {"E", "0"}, {{&S::pcxPictureCount, 1}}},
        {"rad azare",
         "N",
         {},
         {"A", "1", "I", "0", "K", "0", "L", "40000"},
         {{&S::prismDelay, 1}, {&S::prismRepeatLimit, 1}, {&S::prismShiftRate, 1}, {&S::prismClearAfter, 32000}}},
        {"weaver",
         "W",
         {},
         {"C", "0", "L", "0", "M", "12"},
         {{&S::weaverDuration, 1}, {&S::weaverShiftAfter, 1}, {&S::weaverClearAfter, 12}}},
        {"mirror", "M", {}, {"N", "0", "O", "0"}, {{&S::mirrorShiftAfter, 1}, {&S::mirrorClearAfter, 0}}},
        {"message float", "S", {}, {"C", "0"}, {{&S::messageFloatDuration, 1}}},
        {"control functions",
         "G",
         {},
         {"A", "40000", "B", "5", "C", "7"},
         {{&S::menuFadeDelay, 32000}, {&S::menuFadeSteps, 5}, {&S::paletteClearDelay, 7}}},
    });
}

// The two rad azare step sizes are kept at least one apart: with minimum 8, a maximum of 5 becomes
// 9; with maximum 9, a minimum of 12 is first cut to its limit 10 and then to 8. In the last case
// H 8 stands beside maximum 12, G 5 raises the maximum to 9, and H 12 becomes 10, then 8.
TEST_F(Entries, StepSizesKeepTheMaximumAboveTheMinimum) {
    check({
        {"maximum not above the minimum",
         "N",
         {{&S::prismMinStep, 8}, {&S::prismMaxStep, 12}},
         {"G", "5"},
         {{&S::prismMaxStep, 9}, {&S::prismMinStep, 8}}},
        {"minimum cut to 10, then below the maximum",
         "N",
         {{&S::prismMinStep, 3}, {&S::prismMaxStep, 9}},
         {"H", "12"},
         {{&S::prismMinStep, 8}}},
        {"minimum 0 is 1", "N", {{&S::prismMinStep, 3}, {&S::prismMaxStep, 9}}, {"H", "0"}, {{&S::prismMinStep, 1}}},
        {"maximum at least 2",
         "N",
         {{&S::prismMinStep, 1}, {&S::prismMaxStep, 9}},
         {"G", "1"},
         {{&S::prismMaxStep, 2}}},
        {"maximum cut to 30",
         "N",
         {{&S::prismMinStep, 3}, {&S::prismMaxStep, 9}},
         {"G", "40"},
         {{&S::prismMaxStep, 30}}},
        {"both in turn",
         "N",
         {{&S::prismMinStep, 3}, {&S::prismMaxStep, 12}},
         {"H", "8", "G", "5", "H", "12"},
         {{&S::prismMaxStep, 9}, {&S::prismMinStep, 8}}},
    });
}

// Depth is held between 10 and 80, and to at most 50 while the screen mode is 0x13, the 320x200
// mode; choosing mode 1 with K lowers a deeper setting to 50 but keeps a shallower one, and a
// character such as x also selects mode 1.
TEST_F(Entries, MirrorDepthStaysWithin50In320x200) {
    check({
        {"depth 70 in mode 1", "M", {{&S::mirrorScreenMode, 0x13}}, {"C", "70"}, {{&S::mirrorDepth, 50}}},
        {"depth 70 in mode 3", "M", {{&S::mirrorScreenMode, 0x101}}, {"C", "70"}, {{&S::mirrorDepth, 70}}},
        {"depth above 80", "M", {{&S::mirrorScreenMode, 0x101}}, {"C", "99"}, {{&S::mirrorDepth, 80}}},
        {"depth below 10", "M", {}, {"C", "5"}, {{&S::mirrorDepth, 10}}},
        {"switching to mode 1",
         "M",
         {{&S::mirrorScreenMode, 0x101}, {&S::mirrorDepth, 65}},
         {"K", "1"},
         {{&S::mirrorScreenMode, 0x13}, {&S::mirrorDepth, 50}}},
        {"mode 1 keeps a smaller depth",
         "M",
         {{&S::mirrorScreenMode, 0x101}, {&S::mirrorDepth, 30}},
         {"K", "1"},
         {{&S::mirrorScreenMode, 0x13}, {&S::mirrorDepth, 30}}},
        {"any other character is mode 1",
         "M",
         {{&S::mirrorScreenMode, 0x101}, {&S::mirrorDepth, 80}},
         {"K", "x"},
         {{&S::mirrorScreenMode, 0x13}, {&S::mirrorDepth, 50}}},
    });
}

// Only a first character of y or Y stores 1, so Yes counts as yes; Enter alone, n, N, no, x and 1
// all store 0.
TEST_F(Entries, YesNoIsYesOnlyForY) {
    check({
        {"mirror patterns",
         "M",
         {{&S::mirrorPattern1, 0}},
         {"D", "y", "E", "", "F", "Yes", "G", "x"},
         {{&S::mirrorPattern1, 1}, {&S::mirrorPattern2, 0}, {&S::mirrorPattern3, 1}, {&S::mirrorPattern4, 0}}},
        {"mirrors",
         "M",
         {{&S::mirrorUseFirst, 0}},
         {"H", "Y", "I", "n", "J", "N", "M", "no", "P", "1"},
         {{&S::mirrorUseFirst, 1},
          {&S::mirrorUseSecond, 0},
          {&S::mirrorUseThird, 0},
          {&S::mirrorPaletteShift, 0},
          {&S::mirrorRandom, 0}}},
        {"night and day",
         "I",
         {},
         {"C", "n", "D", "y", "E", "", "F", "Y"},
         {{&S::nightDayFlying, 0}, {&S::nightDayStreet, 1}, {&S::nightDayLights, 0}, {&S::nightDayStars, 1}}},
        {"password protection", "G", {}, {"D", "y"}, {{&S::passwordEnabled, 1}}},
        {"rad azare",
         "N",
         {},
         {"B", "n", "F", "y", "M", "n"},
         {{&S::prismPattern1, 0}, {&S::prismPattern5, 1}, {&S::prismRandom, 0}}},
        {"message",
         "S",
         {},
         {"B", "n", "D", "n", "F", "y", "G", "n", "H", "n", "K", "n", "L", "n"},
         {{&S::messageFloat, 0},
          {&S::messageZoom, 0},
          {&S::messageSingleChar, 1},
          {&S::messageFade, 0},
          {&S::messageScatter, 0},
          {&S::messagePaletteShift, 0},
          {&S::messageRandom, 0}}},
        {"clock", "T", {}, {"C", "n", "D", "y"}, {{&S::timeSpaceShowTime, 0}, {&S::timeSpacePlanets, 1}}},
        {"serenade", "R", {}, {"D", "n"}, {{&S::serenadeRandomMusic, 0}}},
        {"weaver",
         "W",
         {},
         {"D", "n", "G", "y", "K", "n", "N", "n"},
         {{&S::weaverPattern1, 0}, {&S::weaverPattern4, 1}, {&S::weaverPaletteShift, 0}, {&S::weaverRandom, 0}}},
    });
}

// The digits map as the table shows, 1 to 0x13, 2 to 0x100, 3 to 0x101, 4 to 0x103, 5 to 0x105,
// but other input differs by screen: rad azare and the clock keep their value, the weaver takes
// 0x13, the message takes 0x101, and the menagerie takes 0x101 even for 1 and for Enter alone.
TEST_F(Entries, ModeDigitsSelectTheFiveModes) {
    check({
        {"rad azare 5", "N", {}, {"J", "5"}, {{&S::prismScreenMode, 0x105}}},
        {"rad azare 1", "N", {}, {"J", "1"}, {{&S::prismScreenMode, 0x13}}},
        {"rad azare other leaves it", "N", {{&S::prismScreenMode, 0x103}}, {"J", "x"}, {{&S::prismScreenMode, 0x103}}},
        {"weaver 2", "W", {}, {"I", "2"}, {{&S::weaverScreenMode, 0x100}}},
        {"weaver other is mode 1", "W", {}, {"I", "x"}, {{&S::weaverScreenMode, 0x13}}},
        {"message 4", "S", {}, {"I", "4"}, {{&S::messageScreenMode, 0x103}}},
        {"message other is mode 3",
         "S",
         {{&S::messageScreenMode, 0x105}},
         {"I", "9"},
         {{&S::messageScreenMode, 0x101}}},
        {"clock 3", "T", {{&S::timeSpaceScreenMode, 0x13}}, {"F", "3"}, {{&S::timeSpaceScreenMode, 0x101}}},
        {"clock other leaves it",
         "T",
         {{&S::timeSpaceScreenMode, 0x100}},
         {"F", ""},
         {{&S::timeSpaceScreenMode, 0x100}}},
        {"menagerie 4", "E", {}, {"F", "4"}, {{&S::menagerieScreenMode, 0x103}}},
        {"menagerie 5", "E", {}, {"F", "5"}, {{&S::menagerieScreenMode, 0x105}}},
        {"menagerie 1 is 3", "E", {{&S::menagerieScreenMode, 0x105}}, {"F", "1"}, {{&S::menagerieScreenMode, 0x101}}},
        {"menagerie Enter is 3",
         "E",
         {{&S::menagerieScreenMode, 0x103}},
         {"F", ""},
         {{&S::menagerieScreenMode, 0x101}}},
    });
}

// Digits 1 to 9 are stored as given; 0, Enter alone and a letter all store 1.
TEST_F(Entries, PaletteDigitsAreOneToNine) {
    check({
        {"7", "M", {}, {"L", "7"}, {{&S::mirrorPalette, 7}}},
        {"0 is 1", "M", {{&S::mirrorPalette, 5}}, {"L", "0"}, {{&S::mirrorPalette, 1}}},
        {"Enter is 1", "W", {{&S::weaverPalette, 5}}, {"J", ""}, {{&S::weaverPalette, 1}}},
        {"9", "W", {}, {"J", "9"}, {{&S::weaverPalette, 9}}},
        {"a letter is 1", "S", {{&S::messagePalette, 5}}, {"J", "a"}, {{&S::messagePalette, 1}}},
    });
}

// Each letter entry has its own mapping: the figure keeps its value for an unknown letter, while
// the byte image, the zoom type, the clear type, the order and the plot pattern fall back to one
// fixed choice, W, B, F, S and P as the case names say.
TEST_F(Entries, LetterChoicesByTheirMappings) {
    check({
        {"figure b", "M", {}, {"B", "b"}, {{&S::mirrorShape, 1}}},
        {"figure R", "M", {}, {"B", "R"}, {{&S::mirrorShape, 3}}},
        {"figure other leaves it", "M", {{&S::mirrorShape, 2}}, {"B", "z"}, {{&S::mirrorShape, 2}}},
        {"byte image p", "D", {}, {"E", "p"}, {{&S::doodleByteImage, 2}}},
        {"byte image r", "D", {}, {"E", "r"}, {{&S::doodleByteImage, 0}}},
        {"byte image other is W", "D", {{&S::doodleByteImage, 1}}, {"E", "q"}, {{&S::doodleByteImage, 3}}},
        {"zoom i", "S", {}, {"E", "i"}, {{&S::messageZoomType, 0}}},
        {"zoom O", "S", {}, {"E", "O"}, {{&S::messageZoomType, 1}}},
        {"zoom other is B", "S", {{&S::messageZoomType, 0}}, {"E", "x"}, {{&S::messageZoomType, 2}}},
        {"clear type p", "P", {}, {"B", "p"}, {{&S::pcxClearType, 1}}},
        {"clear type other is F", "P", {{&S::pcxClearType, 1}}, {"B", "q"}, {{&S::pcxClearType, 0}}},
        {"order r", "P", {{&S::pcxRandomOrder, 0}}, {"F", "r"}, {{&S::pcxRandomOrder, 1}}},
        {"order other is S", "P", {{&S::pcxRandomOrder, 1}}, {"F", ""}, {{&S::pcxRandomOrder, 0}}},
        {"plot c", "W", {{&S::weaverPlotPattern, 1}}, {"B", "c"}, {{&S::weaverPlotPattern, 0}}},
        {"plot other is P", "W", {{&S::weaverPlotPattern, 0}}, {"B", "x"}, {{&S::weaverPlotPattern, 1}}},
    });
}

// The typed 1 to 3 is stored as 0 to 2; 0 and Enter alone store 0 and 7 stores 2, so the entry is
// held to 1..3 before one is taken off.
TEST_F(Entries, WeaverPlotTypeIsStoredOneLess) {
    check({
        {"3", "W", {}, {"H", "3"}, {{&S::weaverPattern3Type, 2}}},
        {"1", "W", {{&S::weaverPattern3Type, 2}}, {"H", "1"}, {{&S::weaverPattern3Type, 0}}},
        {"0", "W", {{&S::weaverPattern3Type, 2}}, {"H", "0"}, {{&S::weaverPattern3Type, 0}}},
        {"Enter", "W", {{&S::weaverPattern3Type, 1}}, {"H", ""}, {{&S::weaverPattern3Type, 0}}},
        {"above 3", "W", {}, {"H", "7"}, {{&S::weaverPattern3Type, 2}}},
    });
}

// Only the first character counts: 1 selects the 12-hour clock and 2 the 24-hour one, here from 12
// and 24; any other character, Enter alone included, leaves the setting as it was.
TEST_F(Entries, ClockTypeTakesTheFirstCharacter) {
    check({
        {"12", "T", {{&S::timeSpace12Hour, 0}}, {"B", "12"}, {{&S::timeSpace12Hour, 1}}},
        {"24", "T", {{&S::timeSpace12Hour, 1}}, {"B", "24"}, {{&S::timeSpace12Hour, 0}}},
        {"x leaves 12", "T", {{&S::timeSpace12Hour, 1}}, {"B", "x"}, {{&S::timeSpace12Hour, 1}}},
        {"x leaves 24", "T", {{&S::timeSpace12Hour, 0}}, {"B", "x"}, {{&S::timeSpace12Hour, 0}}},
        {"Enter leaves it", "T", {{&S::timeSpace12Hour, 1}}, {"B", ""}, {{&S::timeSpace12Hour, 1}}},
    });
}

}  // namespace
