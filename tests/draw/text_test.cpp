// Text: glyphs from the BIOS sets, magnification, the pixel rules, the cut at
// the right edge, fonts, origin and the state stack.
#include <cstring>

#include "kit_fixture.h"
#include "pc/bios_fonts.h"

namespace drawtest {
namespace {

class Text : public KitTest {
   protected:
    void SetUp() override { bootMode(0x101); }

    // True when the cell at (x, y) shows glyph `rows` (height h) at size n in ink `ink` on black.
    bool showsGlyph(const unsigned char* rows, int h, int n, int x, int y, int ink) {
        // A glyph bit covers an n by n block. Row r reads glyph row r / n, and column c reads bit
        // 0x80 >> (c / n), so the top bit is the leftmost. A null rows pointer expects an
        // all-black cell.
        for (int r = 0; r < h * n; ++r)
            for (int c = 0; c < 8 * n; ++c) {
                const bool set = rows != nullptr && (rows[r / n] & (0x80 >> (c / n))) != 0;
                if (SV_readpixel(x + c, y + r) != (set ? ink : 0)) return false;
            }
        return true;
    }
};

// Fonts 2, 3 and 6 draw from the BIOS sets with cells 14, 8 and 16 rows high. Glyph `code` starts
// `code * height` bytes into its set.
TEST_F(Text, EveryCodeIsDrawnFromItsBiosGlyph) {
    const struct { int font, height; } fonts[] = {{2, 14}, {3, 8}, {6, 16}};
    for (const auto& f : fonts) {
        SV_setfont(f.font);
        for (int n : {1, 2}) {
            SV_setcharsize(n);
            for (int code = 0; code < 256; ++code) {
                SV_clearscreen(0);
                SV_putchar(code, 40, 30, 9);
                ASSERT_TRUE(showsGlyph(pc::biosFont(f.height) + code * f.height, f.height, n, 40, 30, 9))
                    << "font " << f.font << " size " << n << " code " << code;
            }
        }
    }
    // Strings draw every byte as a glyph, control codes included.
    SV_setfont(6);
    SV_setcharsize(1);
    SV_clearscreen(0);
    const char s[] = {'\x01', '\n', '\r', '\xFF', '\xDB', 0};
    SV_putstringxy(s, 0, 0, 7);
    // Each byte advances the pen 8 pixels at size 1, so character i starts at x 8 * i.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(showsGlyph(pc::biosFont(16) + static_cast<unsigned char>(s[i]) * 16, 16, 1, 8 * i, 0, 7)) << i;
}

// SV_setfont returns the font actually chosen: 5 gives 2, and 7, 9 and 0xFFFF give 6. At size 2,
// the width is always 16 and the height is twice the cell height.
TEST_F(Text, FontNumbersAndCellHeights) {
    const struct {
        uint16_t set;
        int font, height;
    } cases[] = {{0, 0, 16}, {1, 1, 16}, {2, 2, 14}, {3, 3, 8},  {4, 4, 8},
                 {5, 2, 14}, {6, 6, 16}, {7, 6, 16}, {9, 6, 16}, {0xFFFF, 6, 16}};
    SV_setcharsize(2);
    for (const auto& c : cases) {
        EXPECT_EQ(SV_setfont(c.set), c.font) << c.set;
        EXPECT_EQ(SV_getfont(), c.font) << c.set;
        EXPECT_EQ(SV_charht(), 2 * c.height) << c.set;
        EXPECT_EQ(SV_charwidth(), 16) << c.set;
    }
    // Set 4 holds the upper half of the 8x8 set; codes above it are blank.
    SV_setfont(4);
    SV_setcharsize(1);
    SV_clearscreen(0);
    SV_putstringxy("\x01", 0, 0, 9);
    // In set 4, code 1 draws glyph 129 of the 8-row set, so code c shows glyph c + 128.
    EXPECT_TRUE(showsGlyph(pc::biosFont(8) + 129 * 8, 8, 1, 0, 0, 9));
    SV_clearscreen(0);
    SV_putstringxy("\x81", 0, 0, 9);
    EXPECT_TRUE(showsGlyph(nullptr, 8, 1, 0, 0, 9));
}

TEST_F(Text, SizeFourOfTheSixteenRowSetIs32By64) {
    SV_setfont(6);
    SV_setcharsize(4);
    EXPECT_EQ(SV_charwidth(), 32);
    EXPECT_EQ(SV_charht(), 64);
    SV_putchar(0xDB, 100, 100, 5);  // the full block
    // A 32x64 cell at (100,100) covers x 100..131 and y 100..163. The reads at 132 and 164 fall
    // just outside it.
    EXPECT_EQ(SV_readpixel(100, 100), 5);
    EXPECT_EQ(SV_readpixel(131, 163), 5);
    EXPECT_EQ(SV_readpixel(132, 100), 0);
    EXPECT_EQ(SV_readpixel(100, 164), 0);
    // Size 0 counts as 1.
    SV_setcharsize(0);
    EXPECT_EQ(SV_getcharsize(), 1);
    EXPECT_EQ(SV_charwidth(), 8);
}

// The first set pixel and the first clear pixel of 'A' are found in row-major order. Each case
// then checks one of each over a background of 99.
TEST_F(Text, PixelRules) {
    SV_setfont(6);
    const unsigned char* a = pc::biosFont(16) + 'A' * 16;
    int setX = -1, setY = -1, clearX = -1, clearY = -1;
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 8; ++c) {
            const bool set = (a[r] & (0x80 >> c)) != 0;
            if (set && setX < 0) setX = c, setY = r;
            if (!set && clearX < 0) clearX = c, clearY = r;
        }
    const struct {
        bool putchar;
        int size;
        uint16_t colour;
        int set, clear;  // over a background of 99
    } cases[] = {
        {false, 1, 0x0005, 5, 99}, {false, 1, 0x0700, 0, 7},  {false, 1, 0x0000, 0, 99}, {false, 2, 0x0705, 5, 7},
        {false, 2, 0x0700, 99, 7}, {false, 2, 0x0000, 0, 99}, {true, 1, 0x0005, 5, 99},  {true, 1, 0x0705, 5, 7},
        {true, 1, 0x0700, 99, 7},  {true, 1, 0x0000, 99, 99}, {true, 3, 0x0700, 99, 7},
    };
    for (const auto& c : cases) {
        SV_clearscreen(99);
        SV_setcharsize(c.size);
        if (c.putchar)
            SV_putchar('A', 0, 0, c.colour);
        else
            SV_putstringxy("A", 0, 0, c.colour);
        const char* op = c.putchar ? "putchar" : "putstringxy";
        EXPECT_EQ(SV_readpixel(setX * c.size, setY * c.size), c.set) << op << " size " << c.size << " " << c.colour;
        // The clear pixel is read at the bottom-right of its scaled block, so the whole n by n
        // block must be painted.
        EXPECT_EQ(SV_readpixel(clearX * c.size + c.size - 1, clearY * c.size + c.size - 1), c.clear)
            << op << " size " << c.size << " " << c.colour;
    }
}

TEST_F(Text, StringsAreCutAfterTheLastWholeCharacter) {
    SV_setfont(6);
    const struct {
        int size, x;
        int drawn;  // characters of "ABCDEFGHIJ" drawn
    } cases[] = {
        {1, 600, 5},               // at 600, 608, 616, 624, 632
        {1, 632, 1}, {1, 636, 1},  // the first character is always drawn
        {2, 590, 3},               // 590, 606, 622
        {2, 0, 10},  {4, 500, 4},
    };
    for (const auto& c : cases) {
        SV_clearscreen(0);
        SV_setcharsize(c.size);
        SV_putstringxy("\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB", c.x, 100, 9);
        int inkedColumns = 0;
        for (int x = 0; x < 640; ++x) inkedColumns += SV_readpixel(x, 100) != 0;
        EXPECT_EQ(inkedColumns, std::min(c.drawn * 8 * c.size, 640 - c.x)) << "size " << c.size << " at " << c.x;
        // Nothing wraps onto the row below the text.
        for (int x = 0; x < 640; ++x) ASSERT_EQ(SV_readpixel(x, 100 + 16 * c.size), 0);
    }
    SV_setcharsize(3);
    EXPECT_EQ(SV_stringwidth(""), 0);
    // Eight characters at size 3 are 8 * 8 * 3 = 192 pixels wide.
    EXPECT_EQ(SV_stringwidth("12345678"), 192);
    SV_setcharsize(1);
    EXPECT_EQ(SV_stringwidth("12345678"), 64);
}

TEST_F(Text, PutcharOnlyWhenTheCellFits) {
    SV_setfont(6);
    for (int n : {1, 2, 4}) {
        SV_setcharsize(n);
        SV_clearscreen(0);
        // A cell fits when x + 8n <= 640. One pixel further right, the cell is not drawn at all,
        // so pixel 639 stays black rather than being partly inked.
        SV_putchar(0xDB, 640 - 8 * n, 0, 9);
        EXPECT_EQ(SV_readpixel(639, 0), 9) << n;
        SV_clearscreen(0);
        SV_putchar(0xDB, 640 - 8 * n + 1, 0, 9);
        EXPECT_EQ(SV_readpixel(639, 0), 0) << n;
    }
}

TEST_F(Text, ClearString) {
    SV_setfont(2);
    // Font 2 at size 2 gives a 16x28 cell at the position set by SV_movetoxy(10, 20). Three cells
    // end at x 10 + 48 - 1 = 57.
    SV_setcharsize(2);
    SV_movetoxy(10, 20);
    const struct {
        int count;
        uint16_t colour;
        int fill, right;
    } cases[] = {{3, 0x0105, 1, 10 + 48 - 1},
                 {3, 0x0005, 5, 10 + 48 - 1},
                 {1, 0x0006, 6, 10 + 16 - 1},
                 {0, 0x0007, 0, 0},
                 {-4, 0x0007, 0, 0}};
    for (const auto& c : cases) {
        SV_clearscreen(0);
        SV_clearstring(c.count, c.colour);
        if (c.fill == 0) {
            EXPECT_EQ(SV_readpixel(10, 20), 0) << c.count;
            continue;
        }
        EXPECT_EQ(SV_readpixel(10, 20), c.fill);
        EXPECT_EQ(SV_readpixel(c.right, 20 + 28 - 1), c.fill);
        EXPECT_EQ(SV_readpixel(c.right + 1, 20), 0);
        EXPECT_EQ(SV_readpixel(10, 20 + 28), 0);
    }
}

TEST_F(Text, CharacterOrigin) {
    const struct {
        int x0, y0, result;
    } cases[] = {{5, 6, 0}, {-1, 0, -1}, {0, -1, -1}, {640, 0, -1}, {0, 480, -1}, {639, 479, 0}, {0, 0, 0}};
    // An origin inside 0..639 by 0..479 returns 0 and becomes current, with the old one becoming
    // last. Otherwise -1 is returned and neither changes. After (5,6), then (639,479), the last
    // origin is (5,6).
    int expectX = 0, expectY = 0, lastX = 0, lastY = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(SV_setcharorigin(c.x0, c.y0), c.result) << c.x0 << "," << c.y0;
        if (c.result == 0) {
            lastX = expectX;
            lastY = expectY;
            expectX = c.x0;
            expectY = c.y0;
        }
        EXPECT_EQ(SV_charx0(), expectX);
        EXPECT_EQ(SV_chary0(), expectY);
        EXPECT_EQ(SV_lastcharx0(), lastX);
        EXPECT_EQ(SV_lastchary0(), lastY);
    }
}

TEST_F(Text, TwentyOneSavesAndRestores) {
    const int fonts[] = {2, 3, 6};
    auto state = [&](int i) {
        SV_setcharorigin(i, 2 * i);
        SV_setfont(fonts[i % 3]);
        SV_setcharsize(i + 1);
    };
    auto expectState = [&](int i, int step) {
        EXPECT_EQ(SV_charx0(), i) << "after restore " << step;
        EXPECT_EQ(SV_chary0(), 2 * i) << "after restore " << step;
        EXPECT_EQ(SV_getfont(), fonts[i % 3]) << "after restore " << step;
        EXPECT_EQ(SV_getcharsize(), i + 1) << "after restore " << step;
        EXPECT_EQ(SV_charht(), (fonts[i % 3] == 2 ? 14 : fonts[i % 3] == 3 ? 8 : 16) * (i + 1));
    };
    // Each level i has its own origin, font and size, so every restore can be checked against the
    // save it undoes.
    for (int i = 0; i < 21; ++i) {
        state(i);
        SV_savecharstate();  // the 21st (i = 20) is ignored
    }
    // State 30 overwrites everything before restoring, so each restore must set every value
    // itself.
    state(30);
    for (int step = 1; step <= 20; ++step) {
        SV_restorecharstate();
        expectState(20 - step, step);
    }
    // After 20 restores the state is that of i = 0, and a 21st restore leaves it in place.
    SV_restorecharstate();
    expectState(0, 21);
}

}  // namespace
}  // namespace drawtest
