/*
 * Exercises the console that programs write to and read from through the machine. In text mode 3
 * output lands as 16-bit cells in state().text.cells, the character in the low byte and the
 * attribute in the high byte; in graphics modes characters are drawn into the frame buffer in
 * kTeletypeColour from the BIOS 8x8 or 8x16 font. Cursor positions are 1-based in both. Keys go in
 * with pushKey as BIOS key words and come back through getch, kbhit, readLine and getpass, while
 * textScreenUtf8 and cp437ToUnicode render the text screen as UTF-8 for comparisons.
 */
#include "pc/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/bios_fonts.h"
#include "pc/clock.h"
#include "pc/keyboard.h"
#include "pc/video.h"

namespace {

class ConsoleTest : public ::testing::Test {
   protected:
    static pc::Machine make() {
        pc::Profile p;
        // Virtual time, so each keyboard poll advances the clock by a fixed amount that
        // KbhitPollsWithoutReading checks.
        p.clock = pc::ClockKind::Virtual;
        return pc::Machine::create(p);
    }
    // A fresh screen in the mode, also when the mode is already current.
    void setMode(uint16_t mode) {
        // VBE numbers from 0x100 on don't fit the BIOS mode byte, so the machine passes through
        // text mode 3 before vbeSetMode.
        pc::biosSetMode(m, static_cast<uint8_t>(mode < 0x100 ? mode : 3));
        if (mode >= 0x100) {
            // 0x004F is the VBE status for success; anything else stops the helper with a failure.
            ASSERT_EQ(pc::vbeSetMode(m, mode), 0x004F);
        }
    }
    // Characters of a text screen row, trailing blanks kept.
    std::string row(int r) const {
        std::string s;
        // The low byte of each cell is the character; the attribute byte is dropped.
        for (uint16_t cell : m.state().text.cells[r]) s.push_back(static_cast<char>(cell & 0xFF));
        return s;
    }
    std::pair<int, int> cursor() { return {pc::consoleWhereX(m), pc::consoleWhereY(m)}; }
    void keys(std::initializer_list<uint16_t> words) {
        for (uint16_t w : words) ASSERT_TRUE(pc::pushKey(m, w));
    }
    void type(std::string_view text) {
        // keyWordForChar gives the key word for the character; a rejected push fails the test and
        // stops typing the rest.
        for (char c : text) ASSERT_TRUE(pc::pushKey(m, pc::keyWordForChar(c)));
    }
    // True when the teletype cell (col, row) shows character c in its font.
    bool cellShows(int col, int row, uint8_t c) {
        const int w = pc::screenWidth(m);
        // Fonts are 8 pixels high for screens up to 320 wide and 16 otherwise, each glyph one byte
        // per row with the leftmost pixel in bit 7.
        const int h = w <= 320 ? 8 : 16;
        const uint8_t* glyph = pc::biosFont(h) + c * h;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < 8; ++x) {
                const uint8_t want = (glyph[y] & (0x80 >> x)) ? pc::kTeletypeColour : 0;
                // The frame buffer holds one byte per pixel, row by row; for cell (1, 0) at 640
                // wide the check covers x 8..15 of rows 0..15, and background pixels must be 0,
                // not whatever was there.
                if (pc::frameBuffer(m)[(row * h + y) * w + col * 8 + x] != want) return false;
            }
        return true;
    }

    pc::Machine m = make();
    // Key words carry the scan code in the high byte and the character in the low byte; the
    // extended keys F1 and Up have 0 there.
    static constexpr uint16_t kEnter = 0x1C0D, kBackspace = 0x0E08, kEsc = 0x011B, kF1 = 0x3B00, kUp = 0x4800;
};

TEST_F(ConsoleTest, CellGridOfEachMode) {
    const struct {
        uint16_t mode;
        int columns, rows;
    } cases[] = {{3, 80, 25}, {0x13, 40, 25}, {0x100, 80, 25}, {0x101, 80, 30}, {0x103, 100, 37}, {0x105, 128, 48}};
    // Columns are width / 8 and rows height / font height, rounded down: 800x600 with the 8x16
    // font gives 100 by 37, and 320x200 with 8x8 gives 40 by 25.
    for (const auto& c : cases) {
        setMode(c.mode);
        EXPECT_EQ(pc::consoleColumns(m), c.columns) << std::hex << c.mode;
        EXPECT_EQ(pc::consoleRows(m), c.rows) << std::hex << c.mode;
    }
}

TEST_F(ConsoleTest, ControlCharactersMoveTheCursorAsOnDos) {
    const struct {
        const char* text;
        int x, y;  // 1-based, as wherex and wherey give them
    } cases[] = {
        {"abc", 4, 1},       {"abc\r", 1, 1}, {"abc\n", 1, 2}, {"abc\r\n", 1, 2}, {"\n\n", 1, 3},
        {"abc\b", 3, 1},     {"\b", 1, 1},    {"a\n\b", 1, 2}, {"a\tb", 10, 1},   {"12345678\t", 17, 1},
        {"1234567\t", 9, 1}, {"\t\t", 17, 1}, {"a\a", 2, 1},
    };
    // Both a graphics and the text mode must move the cursor alike: a newline also returns to
    // column 1, backspace stops at column 1 and never climbs back a row, a tab goes to the next
    // column 8k+1 (from 8 to 9, from 9 to 17), and the bell moves nothing.
    for (uint16_t mode : {0x101, 3}) {
        for (const auto& c : cases) {
            setMode(mode);
            pc::consoleWrite(m, c.text);
            EXPECT_EQ(cursor(), std::make_pair(c.x, c.y)) << "mode " << mode << ": " << testing::PrintToString(c.text);
        }
    }
}

TEST_F(ConsoleTest, BackspaceMovesWithoutErasing) {
    setMode(3);
    pc::consoleWrite(m, "abc\b\bX");
    // X overwrote b, and c stays because backspace only moved the cursor.
    EXPECT_EQ(row(0).substr(0, 4), "aXc ");
}

TEST_F(ConsoleTest, TabFillsWithBlanks) {
    setMode(3);
    pc::consoleWrite(m, "xxxxxxxxxx\r");
    pc::consoleWrite(m, "a\tb");
    // The tab from column 2 overwrote the x's through column 8 with blanks; the tenth x survives.
    EXPECT_EQ(row(0).substr(0, 10), "a       bx");
}

TEST_F(ConsoleTest, TeletypeDrawsThe8x16SetIn640x480) {
    setMode(0x101);
    pc::frameBuffer(m)[0] = 99;  // ink and background both replace what was there
    pc::consoleWrite(m, "Hi");
    EXPECT_TRUE(cellShows(0, 0, 'H'));
    EXPECT_TRUE(cellShows(1, 0, 'i'));
    EXPECT_TRUE(cellShows(2, 0, ' '));
    // 80,30 is the last cell of the 80 by 30 grid, so one character there fills it and forces a
    // wrap past the bottom.
    pc::consoleGotoxy(m, 80, 30);
    pc::consoleWrite(m, "\xDB");
    EXPECT_TRUE(cellShows(79, 28, 0xDB));  // the last cell wrapped and scrolled up a row
    EXPECT_EQ(cursor(), std::make_pair(1, 30));
    // The new bottom row is drawn blank.
    EXPECT_TRUE(cellShows(79, 29, ' '));
}

TEST_F(ConsoleTest, TeletypeDrawsThe8x8SetIn320x200) {
    setMode(0x13);
    // 40,25 is the last cell of the 40 by 25 grid; the wrap scrolls as in 640x480.
    pc::consoleGotoxy(m, 40, 25);
    pc::consoleWrite(m, "Q");
    EXPECT_TRUE(cellShows(39, 23, 'Q'));
    EXPECT_EQ(cursor(), std::make_pair(1, 25));
}

TEST_F(ConsoleTest, TeletypeScrollsTheGraphicsScreenAtTheBottom) {
    setMode(0x101);
    pc::consoleWrite(m, "top\n");
    pc::consoleGotoxy(m, 1, 30);
    pc::consoleWrite(m, "A");
    // The scroll must show up as a higher vramGeneration than before the newline.
    const uint32_t generation = m.state().adapter.vramGeneration.load();
    pc::consoleWrite(m, "\nB");
    EXPECT_GT(m.state().adapter.vramGeneration.load(), generation);
    EXPECT_EQ(cursor(), std::make_pair(2, 30));
    EXPECT_TRUE(cellShows(0, 28, 'A'));
    EXPECT_TRUE(cellShows(0, 29, 'B'));
    EXPECT_TRUE(cellShows(0, 0, ' '));  // "top" went off the screen
    EXPECT_TRUE(cellShows(1, 0, ' '));
}

TEST_F(ConsoleTest, TextModeOutputGoesToTheTextScreenAndScrolls) {
    setMode(3);
    pc::consolePrintf(m, "%s %d\n", "line", 1);
    for (int i = 2; i <= 25; ++i) pc::consolePrintf(m, "line %d\n", i);
    // 25 lines and a final newline: the first line scrolled off.
    EXPECT_EQ(row(0).substr(0, 7), "line 2 ");
    EXPECT_EQ(row(23).substr(0, 8), "line 25 ");
    EXPECT_EQ(row(24), std::string(80, ' '));
    // Blank cells are spaces with attribute 0x07.
    EXPECT_EQ(m.state().text.cells[24][0], 0x0720);
    EXPECT_EQ(cursor(), std::make_pair(1, 25));
}

TEST_F(ConsoleTest, TextModeLongLinesWrap) {
    setMode(3);
    // The 81st character goes to the start of the next row, since a full row wraps.
    pc::consoleWrite(m, std::string(80, 'x') + "y");
    EXPECT_EQ(row(0), std::string(80, 'x'));
    EXPECT_EQ(row(1)[0], 'y');
    EXPECT_EQ(cursor(), std::make_pair(2, 2));
}

TEST_F(ConsoleTest, GotoxyIgnoresPositionsOffTheScreen) {
    const struct {
        uint16_t mode;
        int column, row;
        bool taken;
    } cases[] = {
        {3, 1, 1, true},       {3, 80, 25, true},     {3, 0, 5, false},     {3, 81, 5, false},
        {3, 5, 0, false},      {3, 5, 26, false},     {3, -1, -1, false},   {0x101, 80, 30, true},
        {0x101, 1, 31, false}, {0x101, 81, 1, false}, {0x13, 40, 25, true}, {0x13, 41, 25, false},
    };
    for (const auto& c : cases) {
        setMode(c.mode);
        // Moving to 3,4 first makes a rejected position show as the cursor staying there; accepted
        // columns run from 1 to the column count and rows from 1 to the row count.
        pc::consoleGotoxy(m, 3, 4);
        pc::consoleGotoxy(m, c.column, c.row);
        const auto want = c.taken ? std::make_pair(c.column, c.row) : std::make_pair(3, 4);
        EXPECT_EQ(cursor(), want) << std::hex << c.mode << std::dec << " " << c.column << "," << c.row;
    }
}

TEST_F(ConsoleTest, FreshMachineShowsLightGreyOnBlack) {
    // Without any setMode the machine is already in text mode with every cell a blank of attribute
    // 0x07.
    pc::consoleWrite(m, "A");
    EXPECT_EQ(m.state().text.cells[0][0], 0x0741);
    EXPECT_EQ(m.state().text.cells[24][79], 0x0720);
}

TEST_F(ConsoleTest, StandardOutputKeepsTheCellsAttribute) {
    setMode(3);
    pc::consoleTextColor(m, 14);
    // The colour set for direct writes does not reach standard output: the cell keeps attribute
    // 0x07, not 0x0E.
    pc::consoleWrite(m, "A");
    EXPECT_EQ(m.state().text.cells[0][0], 0x0741);
}

TEST_F(ConsoleTest, DirectVideoWritesWithTheTextAttribute) {
    setMode(3);
    pc::consoleTextColor(m, 15);
    pc::consoleTextBackground(m, 1);
    pc::consoleGotoxy(m, 5, 3);
    // Unlike consoleWrite, direct writes use textAttr, so colour 15 on background 1 gives 0x1F;
    // the \r\n goes to column 1 of the next row.
    pc::consoleDirectWrite(m, "\xC9\xCD\xBB\r\n\xBA");
    EXPECT_EQ(m.state().text.cells[2][4], 0x1FC9);
    EXPECT_EQ(m.state().text.cells[2][5], 0x1FCD);
    EXPECT_EQ(m.state().text.cells[2][6], 0x1FBB);
    EXPECT_EQ(m.state().text.cells[3][0], 0x1FBA);
    // A line feed alone keeps the column.
    pc::consoleDirectWrite(m, "\n");
    EXPECT_EQ(cursor(), std::make_pair(2, 5));
}

TEST_F(ConsoleTest, TextColoursCombineIntoOneAttribute) {
    const struct {
        int colour, background;
        uint8_t attr;
    } cases[] = {{15, 1, 0x1F}, {7, 0, 0x07}, {0x8E, 4, 0xCE}, {4, 9, 0x14}, {0x1F, 2, 0x2F}};
    // The background keeps its low three bits in bits 4-6 and the colour its low nibble plus bit
    // 7: 0x8E with 4 gives 0x80 | 0x40 | 0x0E = 0xCE, background 9 gives 0x10, and 0x1F loses bit
    // 4 to give 0x2F with background 2.
    for (const auto& c : cases) {
        // Reset for each case, so the attribute comes only from the two calls; the same pair in
        // the other order must give the same byte.
        m.local.textAttr = 0x07;
        pc::consoleTextColor(m, c.colour);
        pc::consoleTextBackground(m, c.background);
        EXPECT_EQ(m.local.textAttr, c.attr) << c.colour << "/" << c.background;
        pc::consoleTextBackground(m, c.background);
        pc::consoleTextColor(m, c.colour);
        EXPECT_EQ(m.local.textAttr, c.attr) << c.colour << "/" << c.background;
    }
}

TEST_F(ConsoleTest, ClrscrFillsWithTheAttributeAndHomesTheCursor) {
    setMode(3);
    pc::consoleWrite(m, "dirt\ndirt");
    pc::consoleTextBackground(m, 1);
    // Every cell becomes 0x1720: a space with the current attribute, background 1 over colour 7.
    pc::consoleClrscr(m);
    for (int r = 0; r < pc::kTextRows; ++r)
        for (int c = 0; c < pc::kTextCols; ++c) ASSERT_EQ(m.state().text.cells[r][c], 0x1720) << r << "," << c;
    EXPECT_EQ(cursor(), std::make_pair(1, 1));
}

TEST_F(ConsoleTest, GetchGivesExtendedKeysAsZeroThenTheScanCode) {
    // 0x48E0 has 0xE0 in the low byte rather than 0, yet comes back like the plain Up key.
    keys({0x1E61, kF1, kUp, kEnter, 0x48E0});
    EXPECT_EQ(pc::consoleGetch(m), 'a');
    // An extended key yields 0 first and its scan code on the next call.
    EXPECT_EQ(pc::consoleGetch(m), 0);
    EXPECT_TRUE(pc::consoleKbhit(m));  // the second code waits
    EXPECT_EQ(pc::consoleGetch(m), 0x3B);
    EXPECT_EQ(pc::consoleGetch(m), 0);
    EXPECT_EQ(pc::consoleGetch(m), 0x48);
    EXPECT_EQ(pc::consoleGetch(m), 13);
    EXPECT_EQ(pc::consoleGetch(m), 0);  // grey cursor key
    EXPECT_EQ(pc::consoleGetch(m), 0x48);
    EXPECT_FALSE(pc::consoleKbhit(m));
}

TEST_F(ConsoleTest, KbhitPollsWithoutReading) {
    const uint64_t before = pc::nowNs(m);
    // A check with nothing waiting costs one poll quantum of virtual time.
    EXPECT_FALSE(pc::consoleKbhit(m));
    EXPECT_EQ(pc::nowNs(m), before + pc::kPollQuantumNs);
    keys({0x3920});
    EXPECT_TRUE(pc::consoleKbhit(m));
    // Checking twice leaves the key in the buffer for getch.
    EXPECT_TRUE(pc::consoleKbhit(m));
    EXPECT_EQ(pc::consoleGetch(m), ' ');
}

TEST_F(ConsoleTest, ReadLineEchoesAndEditsTheLine) {
    const struct {
        const char* name;
        std::vector<uint16_t> keys;
        size_t maxChars;
        std::string line;
    } cases[] = {
        {"plain", {0x1E61, 0x3062, 0x2E63, kEnter}, 10, "abc"},
        {"backspace", {0x1E61, 0x3062, kBackspace, 0x2E63, kEnter}, 10, "ac"},
        {"backspace on empty", {kBackspace, kBackspace, 0x2D78, kEnter}, 10, "x"},
        {"escape clears", {0x1E61, 0x3062, kEsc, 0x2E63, kEnter}, 10, "c"},
        {"limit", {0x1E61, 0x3062, 0x2E63, 0x2064, kEnter}, 2, "ab"},
        {"limit then backspace", {0x1E61, 0x3062, 0x2E63, kBackspace, 0x2064, kEnter}, 2, "ad"},
        {"extended keys ignored", {kF1, 0x1E61, kUp, kEnter}, 10, "a"},
        {"control keys ignored", {0x1E01, 0x0F09, 0x1E61, kEnter}, 10, "a"},
        {"empty", {kEnter}, 10, ""},
    };
    for (const auto& c : cases) {
        setMode(3);
        pc::consoleWrite(m, "> ");
        for (uint16_t k : c.keys) ASSERT_TRUE(pc::pushKey(m, k)) << c.name;
        // The cases show the editing rules: backspace on an empty line does nothing, Esc clears
        // the line, characters past maxChars are dropped but a backspace frees a place, and
        // extended and control keys are dropped.
        EXPECT_EQ(pc::consoleReadLine(m, c.maxChars), c.line) << c.name;
        // The echo leaves prompt and line on the first row followed by a newline; textScreenUtf8
        // trims trailing blanks, so an empty line shows ">" alone.
        EXPECT_EQ(pc::textScreenUtf8(m), (c.line.empty() ? ">" : "> " + c.line) + "\n") << c.name;
        EXPECT_EQ(cursor(), std::make_pair(1, 2)) << c.name;
    }
}

TEST_F(ConsoleTest, GetpassReadsUpToEightCharactersWithoutEcho) {
    setMode(3);
    type("secret-word");
    keys({kEnter});
    // Eight characters at most, so "secret-word" becomes "secret-w"; the typed characters are
    // never echoed, and the prompt's trailing space is trimmed in the rendering.
    EXPECT_EQ(pc::consoleGetpass(m, "Password: "), "secret-w");
    EXPECT_EQ(pc::textScreenUtf8(m), "Password:\n");
    EXPECT_EQ(cursor(), std::make_pair(1, 2));
    type("ab");
    keys({kBackspace, kF1, kEnter});
    // Backspace edits and F1 is ignored, as in readLine.
    EXPECT_EQ(pc::consoleGetpass(m, ""), "a");
}

TEST_F(ConsoleTest, PrintfReturnsTheLengthWritten) {
    setMode(3);
    // "ab   |  7|z" is 11 characters; the result counts what was written.
    EXPECT_EQ(pc::consolePrintf(m, "%-5s|%3d|%c", "ab", 7, 'z'), 11);
    EXPECT_EQ(pc::consolePrintf(m, "%s", ""), 0);
    // The final "\n" comes from the rendering, which ends every kept row with one, not from the
    // output.
    EXPECT_EQ(pc::textScreenUtf8(m), "ab   |  7|z\n");
}

TEST_F(ConsoleTest, TextScreenAsUtf8) {
    setMode(3);
    pc::consoleDirectWrite(m, "\xC9\xCD\xCD\xBB  ");
    pc::consoleGotoxy(m, 1, 2);
    pc::consoleDirectWrite(m, "\xBA\x82t\xE9\xBA");
    pc::consoleGotoxy(m, 1, 4);
    pc::consoleDirectWrite(m, "\xB0\x01\x7F\xFF\xFF");  // no-break spaces count as blanks at the end
    pc::consoleGotoxy(m, 1, 6);
    pc::consoleDirectWrite(m, "   ");
    // Each row is converted from code page 437 with trailing blanks trimmed, blank rows between
    // text kept as empty lines and blank rows at the end dropped: row 3 gives the "\n\n" and the
    // row of spaces on 6 adds nothing.
    EXPECT_EQ(pc::textScreenUtf8(m), "╔══╗\n║étΘ║\n\n░☺⌂\n");
}

TEST_F(ConsoleTest, EmptyTextScreenIsEmpty) {
    // With no row holding text the rendering is empty, before and after a mode set.
    EXPECT_EQ(pc::textScreenUtf8(m), "");
    setMode(3);
    EXPECT_EQ(pc::textScreenUtf8(m), "");
}

TEST(Cp437, ControlGraphicsLettersAndBoxes) {
    const struct {
        uint8_t c;
        uint32_t u;
    } cases[] = {
        {0x00, 0x20},   {0x01, 0x263A}, {0x03, 0x2665}, {0x0F, 0x263C}, {0x1F, 0x25BC}, {0x20, 0x20},
        {0x41, 0x41},   {0x7E, 0x7E},   {0x7F, 0x2302}, {0x80, 0xC7},   {0x82, 0xE9},   {0x9B, 0xA2},
        {0xB0, 0x2591}, {0xB3, 0x2502}, {0xBA, 0x2551}, {0xC4, 0x2500}, {0xC9, 0x2554}, {0xCD, 0x2550},
        {0xDB, 0x2588}, {0xE1, 0xDF},   {0xE3, 0x3C0},  {0xF8, 0xB0},   {0xFE, 0x25A0}, {0xFF, 0xA0},
    };
    // Control codes map to graphic symbols and 0x00 to a blank, while printable ASCII maps to
    // itself.
    for (const auto& c : cases) EXPECT_EQ(pc::cp437ToUnicode(c.c), c.u) << std::hex << int(c.c);
}

}  // namespace
