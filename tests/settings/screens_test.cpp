// What the settings screens show: the setting lines with their values as the
// console draws them, the entry marker and the typing, and the three
// entries that work their own way (song list, message text and its mode
// check, password).
#include <string>
#include <utility>
#include <vector>

#include "tests/settings/settings_fixture.h"

namespace {

using velmora::test::FieldValue;
using velmora::test::Picture;
using velmora::test::ProgramRun;
using velmora::test::screenRow;
using velmora::test::shownLine;
using velmora::test::textAt;
using velmora::test::typedLines;
using S = SetRecord;

// textAt counts only pixels of exactly this colour as ink, so the song list is read from its white
// text alone.
constexpr uint32_t kWhite = 0xFFFFFF;  // colour 15 of the standard palette

// Helpers for the tests below. Each test starts VM4MENUS on one settings screen, named by the
// letter argument, and drives it with a timed key script. It then reads back the screenshots and
// the two configuration files.
class Screens : public velmora::test::SettingsProgram {
protected:
    // Clears the whole field, then copies at most size - 1 bytes, so the last byte stays zero and
    // a longer text is cut: with size 5, "abcdefg" is stored as "abcd" and a terminator.
    void setText(char* field, size_t size, const std::string& text) {
        std::memset(field, 0, size);
        std::memcpy(field, text.data(), std::min(text.size(), size - 1));
    }
    // Rewrites only VM4B.CFG from the shipped text record. VM4A.CFG keeps whatever the previous
    // run in the same test saved, so a loop calling this carries a stored screen mode from one
    // case to the next.
    void startFromText(const std::string& message) {
        StrRecord text = shippedText_;
        setText(text.screenMessageText, sizeof text.screenMessageText, message);
        writeConfig(text);
    }
    // Only the file names matter to the song screen; every file gets the same short body.
    void makeSongs(const std::vector<std::string>& names) {
        for (const std::string& name : names) std::ofstream(dir_ / name) << "song";
    }
};

// One screen's expected drawing: the letter passed to VM4MENUS, the settings written before it
// starts, and the rows to check, each given without the 16 blanks that shownLine adds.
struct ShownCase {
    const char* screen;
    std::vector<FieldValue> before;
    std::vector<std::pair<int, std::string>> rows;  // row, text after the two tabs
};

// Each stored value is drawn by its kind. Flags show as Y/N, and a choice index shows as the
// letter at that position: mirrorShape 2 gives the third of L/B/C/R, which is C. Zero-based types
// show one-based (weaverPattern3Type 0 shows 1), and mode codes show as menu numbers (0x13 is 1,
// 0x103 is 4). Rows not set in before show the shipped values.
TEST_F(Screens, ValuesAreShownByTheirKinds) {
    const ShownCase cases[] = {
        {"M",
         {{&S::mirrorDelay, 12},
          {&S::mirrorShape, 2},
          {&S::mirrorDepth, 40},
          {&S::mirrorPattern1, 0},
          {&S::mirrorScreenMode, 0x103},
          {&S::mirrorPalette, 7},
          {&S::mirrorRandom, 1}},
         {{9, "   A) Delay Value (0 to 32000):........... 12"},
          {10, "   B) Line/Box/Circle/Random (L/B/C/R):... C"},
          {11, "   C) Depth of Pattern (10 to 80):........ 40"},
          {12, "   D) Draw with Pattern 1 (Y/N):.......... N"},
          {19, "   K) Screen Mode (1,2,3,4,5)............. 4"},
          {20, "   L) Palette to Use (1 to 9)............. 7"},
          {24, "   P) Random Patterns & Mirrors (Y/N):.... Y"},
          {25, "   Choice:"}}},
        {"W",
         {{&S::weaverPlotPattern, 0}, {&S::weaverPattern3Type, 2}, {&S::weaverScreenMode, 0x13}},
         {{10, "   B) Plot with Character/Pattern (C/P):.. C"},
          {16, "   H) Pattern 3 Plot Type (1/2/3):........ 3"},
          {17, "   I) Screen Mode (1,2,3,4,5)............. 1"},
          {22, "   N) Random Weaves (Y/N):................ Y"}}},
        {"W",
         {{&S::weaverPlotPattern, 1}, {&S::weaverPattern3Type, 0}},
         {{10, "   B) Plot with Character/Pattern (C/P):.. P"}, {16, "   H) Pattern 3 Plot Type (1/2/3):........ 1"}}},
        {"T",
         {{&S::timeSpace12Hour, 1}, {&S::timeSpaceScreenMode, 0x100}},
         {{10, "   B) Digital Clock Type (Enter 12 or 24): 12 Hour"},
          {14, "   F) Screen Mode (1, 2, 3, 4, 5):........ 2"}}},
        {"T", {{&S::timeSpace12Hour, 0}}, {{10, "   B) Digital Clock Type (Enter 12 or 24): 24 Hour"}}},
        {"E", {{&S::menagerieScreenMode, 0x103}}, {{14, "   F) Screen Mode (3, 4, 5):.............. 4"}}},
        {"E", {{&S::menagerieScreenMode, 0x105}}, {{14, "   F) Screen Mode (3, 4, 5):.............. 5"}}},
        {"E",
         {{&S::menagerieScreenMode, 0x101}, {&S::menagerieShiftQty, 32000}},
         {{14, "   F) Screen Mode (3, 4, 5):.............. 3"},
          {16, "   H) Palette Shift Qty (0 to 32000):..... 32000"},
          {17, "   I) Screen Clear Rate (0 to 32000):..... 3"}}},
        {"P",
         {{&S::pcxClearType, 1}, {&S::pcxRandomOrder, 1}},
         {{10, "   B) Screen Clear Type (Fade/Palette):... P"}, {14, "   F) Display Order (Random/Sequential):.. R"}}},
        {"P",
         {{&S::pcxClearType, 0}, {&S::pcxRandomOrder, 0}},
         {{10, "   B) Screen Clear Type (Fade/Palette):... F"}, {14, "   F) Display Order (Random/Sequential):.. S"}}},
        {"D", {{&S::doodleByteImage, 2}}, {{13, "   E) Byte Image File (R/B/P/W):.......... P"}}},
        {"S",
         {{&S::messageZoomType, 1}, {&S::messageScreenMode, 0x105}},
         {{13, "   E) Zoom In, Out, or Both (I/O/B):...... O"},
          {17, "   I) Screen Mode (1,2,3,4,5)............. 5"},
          {21, "   M) Change Screen Message (80 Chars Max)"}}},
        {"N",
         {{&S::prismMaxStep, 12}, {&S::prismMinStep, 3}},
         {{15, "   G) Maximum Step Size (2 to 30):........ 12"}, {16, "   H) Minimum Step Size (1 to 10):........ 3"}}},
        {"I", {{&S::nightDayDelay, 5}}, {{9, "   A) Animation Delay (1 to 20):.......... 5"}}},
        {"G", {{&S::passwordEnabled, 0}}, {{12, "   D) Enable Password Protection (Y/N):... N"}}},
    };
    // startFrom rewrites both files from the shipped records, so no case sees the values of the
    // case before it; the shot is taken before Enter and X leave the screen.
    for (const ShownCase& c : cases) {
        startFrom(c.before);
        const ProgramRun r = vm4menus(c.screen, "1000 shot s.png\n1100 key Enter\n1100 key X\n");
        // ASSERT stops the whole test at the first run that fails, naming its screen and its error
        // output.
        ASSERT_EQ(r.exitCode, 0) << c.screen << r.err;
        const Picture p = shot("s.png");
        for (const auto& [row, text] : c.rows) EXPECT_EQ(screenRow(p, row), shownLine(text)) << c.screen;
    }
}

TEST_F(Screens, AValueIsTypedAfterTheMarkerAndTheLineIsReprinted) {
    startFrom({{&S::mirrorDelay, 12}});
    // Choose entry A and type 123 without Enter, then shoot. Enter ends the entry, and a second
    // shot shows the result before the screen is left.
    const ProgramRun r = vm4menus("M",
                                  "500 type A\n500 key Enter\n500 type 123\n1000 shot typing.png\n"
                                  "1100 key Enter\n1500 shot typed.png\n1600 key Enter\n1600 key X\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Picture typing = shot("typing.png");
    // While typing, the line still shows the old 12, then the ? marker and the digits typed so
    // far; the choice prompt echoes the letter chosen.
    EXPECT_EQ(screenRow(typing, 9), shownLine("   A) Delay Value (0 to 32000):........... 12      ?123"));
    EXPECT_EQ(screenRow(typing, 25), shownLine("   Choice: A"));
    const Picture typed = shot("typed.png");
    // Enter reprints the line with the new value, resets the prompt to a bare Choice: and leaves
    // row 26 empty.
    EXPECT_EQ(screenRow(typed, 9), shownLine("   A) Delay Value (0 to 32000):........... 123"));
    EXPECT_EQ(screenRow(typed, 25), shownLine("   Choice:"));
    EXPECT_EQ(screenRow(typed, 26), "");
    // The new value has reached VM4A.CFG by the time the program exits.
    EXPECT_EQ(config().mirrorDelay, 123);
}

TEST_F(Screens, TheMessageIsShownCentredOnRow23) {
    struct Case {
        std::string text;
        int column;
    };
    // The column is (80 - length) / 2, but at least 1. So 17 characters give 63 / 2 = 31, "ab"
    // gives 39 and 78 characters give 1; 80 characters would give 0 but start at column 1.
    const Case cases[] = {{"Velmora Version 4", 31}, {"ab", 39}, {std::string(78, 'x'), 1}, {std::string(80, 'y'), 1}};
    for (const Case& c : cases) {
        startFromText(c.text);
        const ProgramRun r = vm4menus("S", "1000 shot s.png\n1100 key Enter\n1100 key X\n");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const Picture p = shot("s.png");
        // Column n means n - 1 blanks before the text; textAt drops trailing blanks, so nothing
        // may follow it.
        EXPECT_EQ(screenRow(p, 23), std::string(static_cast<size_t>(c.column - 1), ' ') + c.text) << c.text;
    }
}

TEST_F(Screens, AMessageLongerThan40RefusesMode1) {
    struct Case {
        size_t length;
        int16_t mode;
        bool warned;
    };
    // Row 24 must match exactly, its 7 leading blanks included.
    const std::string warning = "       To use screen mode 1, message text length must be less than 40!";
    // Forty characters is the longest message mode 1 takes, and it is stored as 0x13. For 41 and
    // 80 the mode stays 0x101, the value VM4A.CFG holds then, because startFromText leaves that
    // file as the earlier runs saved it.
    for (const Case& c : {Case{41, 0x101, true}, Case{80, 0x101, true}, Case{40, 0x13, false}, Case{5, 0x13, false}}) {
        startFromText(std::string(c.length, 'm'));
        // typedLines puts I, Enter, 1, Enter into the keyboard buffer at time 500, well before the
        // shot at 1000.
        const ProgramRun r = vm4menus("S", typedLines({"I", "1"}) + "1000 shot s.png\n1100 key Enter\n1100 key X\n");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(config().messageScreenMode, c.mode) << c.length;
        EXPECT_EQ(screenRow(shot("s.png"), 24), c.warned ? warning : "") << c.length;
    }
}

TEST_F(Screens, TheWarningGoesWithTheNextModeEntry) {
    // Fifty characters refuse mode 1, so the first entry shows the warning; choosing mode 4 at
    // 1100 clears row 24 and stores 0x103.
    startFromText(std::string(50, 'm'));
    const ProgramRun r =
        vm4menus("S", typedLines({"I", "1"}) + "1000 shot warned.png\n" + typedLines({"I", "4"}, 1100) +
                          "1500 shot cleared.png\n1600 key Enter\n1600 key X\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(screenRow(shot("warned.png"), 24), "");
    EXPECT_EQ(screenRow(shot("cleared.png"), 24), "");
    EXPECT_EQ(config().messageScreenMode, 0x103);
}

TEST_F(Screens, TheMessageIsTypedOnRow23AndKeptTo80Characters) {
    startFromText("old");
    const std::string typed = "A new message for the show";
    // M and Enter open the line editor and the text is typed. Its Enter comes after the first shot
    // at the same time 1000, since script lines run in order.
    const ProgramRun r = vm4menus("S", "500 type M\n500 key Enter\n500 type " + typed +
                                           "\n1000 shot typing.png\n1000 key Enter\n1500 shot done.png\n"
                                           "1600 key Enter\n1600 key X\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Picture typing = shot("typing.png");
    // While editing, the prompt sits on row 22 and the text starts in column 1 of row 23.
    EXPECT_EQ(screenRow(typing, 22), "Enter up to 80 characters:");
    EXPECT_EQ(screenRow(typing, 23), typed);
    const Picture done = shot("done.png");
    EXPECT_EQ(screenRow(done, 22), "");
    // After Enter the prompt goes and the message is centred again: 26 characters give (80 - 26) /
    // 2 = 27, so 26 blanks.
    EXPECT_EQ(screenRow(done, 23), std::string((80 - typed.size()) / 2 - 1, ' ') + typed);
    EXPECT_EQ(std::string(textConfig().screenMessageText), typed);

    // The line editor takes no more than 80 characters.
    startFromText("old");
    // Five more characters than the editor takes; the script types M, the text and Enter, then one
    // more Enter before X.
    const std::string longer(85, 'L');
    ASSERT_EQ(vm4menus("S", typedLines({"M", longer, ""}) + "500 key X\n").exitCode, 0);
    const StrRecord text = textConfig();
    EXPECT_EQ(std::string(text.screenMessageText), std::string(80, 'L'));
    // The 10 raw bytes of the password field, zeros included, must equal the shipped ones, so the
    // cut message did not run into them.
    EXPECT_EQ(std::string(text.password, 10), std::string(shippedText_.password, 10)) << "the next field";
}

TEST_F(Screens, SongsAreListedByNumberAndChosenByIt) {
    // The list is sorted by name, not by creation order, and only .SYP files count; the .TXT file
    // gets no number.
    makeSongs({"CHARLIE.SYP", "ALPHA.SYP", "BRAVO.SYP", "NOTASONG.TXT"});
    struct Case {
        const char* typed;
        const char* stored;  // nullptr: unchanged
    };
    // A number inside the list picks that song. A number past the end (3 with three songs, or 9)
    // keeps the old name, and an empty line or a non-number picks entry 0.
    for (const Case& c : {Case{"1", "BRAVO.SYP"}, Case{"2", "CHARLIE.SYP"}, Case{"3", nullptr}, Case{"9", nullptr},
                          Case{"", "ALPHA.SYP"}, Case{"x", "ALPHA.SYP"}}) {
        StrRecord before = shippedText_;
        // Every case starts from OLDSONG.SYP, which is longer than each name that can be chosen,
        // so leftovers would show.
        setText(before.musicFileName, sizeof before.musicFileName, "OLDSONG.SYP");
        writeConfig(before);
        const ProgramRun r =
            vm4menus("R", "500 type E\n500 key Enter\n1000 shot list.png\n" + typedLines({c.typed}, 1100) +
                              "1500 shot chosen.png\n" + typedLines({""}, 1600) + "1600 key X\n");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const StrRecord after = textConfig();
        const std::string expected = c.stored != nullptr ? c.stored : "OLDSONG.SYP";
        EXPECT_EQ(std::string(after.musicFileName), expected) << c.typed;
        // The rest of the field after the name must be zero: for BRAVO.SYP (9 bytes), the YP left
        // by OLDSONG.SYP at bytes 9 and 10 must be gone.
        EXPECT_EQ(std::string(after.musicFileName + expected.size(), sizeof after.musicFileName - expected.size()),
                  std::string(sizeof after.musicFileName - expected.size(), '\0'));

        const Picture list = shot("list.png");
        // The list starts at pixel (5, 213) with one entry every 16 pixels, and shows names
        // without the .SYP extension.
        EXPECT_EQ(textAt(list, 5, 213, 12, kWhite), "0) ALPHA");
        EXPECT_EQ(textAt(list, 5, 229, 12, kWhite), "1) BRAVO");
        EXPECT_EQ(textAt(list, 5, 245, 12, kWhite), "2) CHARLIE");
        // The fourth slot is blank because NOTASONG.TXT is not listed.
        EXPECT_EQ(textAt(list, 5, 261, 12, kWhite), "");
        EXPECT_EQ(screenRow(list, 23), std::string(19, ' ') + "Enter the number next to your selection:");
        const Picture chosen = shot("chosen.png");
        // After the choice, the setting line shows the stored name with its extension.
        EXPECT_EQ(screenRow(chosen, 13), shownLine("   E) Specify Music File to Play:......... " + expected));
        EXPECT_EQ(screenRow(chosen, 23), "") << "the prompt is cleared";
        EXPECT_EQ(textAt(chosen, 5, 213, 12, kWhite), "0) ALPHA") << "the list stays";
    }
}

TEST_F(Screens, SongsFillColumnsOfEightUpTo48) {
    std::vector<std::string> names;
    // Two-digit numbers keep name order the same as number order, so SONGnn is entry nn.
    for (int i = 0; i < 50; ++i) names.push_back("SONG" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".SYP");
    makeSongs(names);
    const ProgramRun r = vm4menus(
        "R", "500 type E\n500 key Enter\n1000 shot list.png\n" + typedLines({"47", ""}, 1100) + "1100 key X\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Picture p = shot("list.png");
    // Entries run down 8 slots per column, with columns 106 pixels apart. Entry 8 starts the
    // second column at x 111, and entry 47 is in column 47 / 8 = 5, slot 7, at x 5 + 5 * 106 =
    // 535.
    EXPECT_EQ(textAt(p, 5, 213 + 16 * 7, 12, kWhite), "7) SONG07");
    EXPECT_EQ(textAt(p, 111, 213, 12, kWhite), "8) SONG08");
    EXPECT_EQ(textAt(p, 535, 213 + 16 * 7, 12, kWhite), "47) SONG47");
    // Typing 47 stores the full file name of that entry.
    EXPECT_EQ(std::string(textConfig().musicFileName), "SONG47.SYP");
}

TEST_F(Screens, WithoutSongsTheScreenSaysSoAndChangesNothing) {
    // No song files are written before this run.
    const ProgramRun r = vm4menus("R",
                                  "500 type E\n500 key Enter\n1000 shot report.png\n1100 key Enter\n"
                                  "1500 shot after.png\n1600 key Enter\n1600 key X\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Picture report = shot("report.png");
    bool reported = false;
    // The report's row is not pinned down, so any of the 30 rows may hold it.
    for (int row = 1; row <= 30; ++row) reported |= screenRow(report, row) == "Cant find any .SYP music files!";
    EXPECT_TRUE(reported);
    const Picture after = shot("after.png");
    // After Enter, row 29 says no files were found, and the R screen is drawn again with its first
    // line showing delay 2.
    EXPECT_EQ(screenRow(after, 29), std::string(16, ' ') + "No music files found.");
    EXPECT_EQ(screenRow(after, 9), shownLine("   A) Display Delay (0 to 32000):......... 2"));
    // The name is compared up to its terminator with the shipped value.
    EXPECT_EQ(std::string(textConfig().musicFileName), std::string(shippedText_.musicFileName));
}

TEST_F(Screens, ANewPasswordIsTypedWithoutEchoAndNeverShown) {
    struct Case {
        std::string typed;
        std::string stored;
    };
    // The editor keeps at most 8 characters, and an empty entry keeps the old password; each case
    // starts from "keep" in VM4B.CFG.
    for (const Case& c : {Case{"Secret1", "Secret1"}, Case{"abcdefghij", "abcdefgh"}, Case{"", "keep"}}) {
        StrRecord before = shippedText_;
        setText(before.password, sizeof before.password, "keep");
        writeConfig(before);
        // An empty password types nothing, so only the Enter below is sent.
        const std::string typing = c.typed.empty() ? "" : "500 type " + c.typed + "\n";
        const ProgramRun r = vm4menus("G", "500 type E\n500 key Enter\n" + typing +
                                               "1000 shot typing.png\n1000 key Enter\n1500 shot done.png\n"
                                               "1600 key Enter\n1600 key X\n");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const StrRecord after = textConfig();
        EXPECT_EQ(std::string(after.password), c.stored);
        EXPECT_EQ(std::string(after.password + c.stored.size(), sizeof after.password - c.stored.size()),
                  std::string(sizeof after.password - c.stored.size(), '\0'));
        // While typing, the line shows eight stars for the stored value, the ? marker, and one
        // star per character typed, capped at 8: "abcdefghij" shows 8.
        EXPECT_EQ(screenRow(shot("typing.png"), 13), shownLine("   E) Change Password (8 chars):.......... ********?" +
                                                               std::string(std::min<size_t>(c.typed.size(), 8), '*')))
            << c.typed;
        // Afterwards the line shows eight stars whatever was stored, so the password's length is
        // not shown either.
        EXPECT_EQ(screenRow(shot("done.png"), 13), shownLine("   E) Change Password (8 chars):.......... ********"));
    }
}

}  // namespace
