#include "pc/bios_fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <span>

namespace {

constexpr int kHeights[] = {8, 14, 16};

std::span<const unsigned char> glyph(int height, int code) {
    return {pc::biosFont(height) + code * height, size_t(height)};
}

int ink(std::span<const unsigned char> g) {
    int n = 0;
    for (unsigned char row : g) n += std::popcount(row);
    return n;
}

// Index of the first row with the most ink.
int widestRow(std::span<const unsigned char> g) {
    int best = 0;
    for (int r = 1; r < int(g.size()); ++r)
        if (std::popcount(g[r]) > std::popcount(g[best])) best = r;
    return best;
}

TEST(BiosFonts, TableForEachCellHeight) {
    const struct {
        int height;
        const unsigned char* table;
    } cases[] = {
        {8, pc::kBiosFont8x8}, {14, pc::kBiosFont8x14}, {16, pc::kBiosFont8x16},
        {0, nullptr},          {-8, nullptr},           {7, nullptr},
        {9, nullptr},          {15, nullptr},           {32, nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(pc::biosFont(c.height), c.table) << "height " << c.height;
}

TEST(BiosFonts, BlankCodesAreEmpty) {
    for (int h : kHeights)
        for (int code : {0x00, 0x20, 0xFF})
            EXPECT_EQ(ink(glyph(h, code)), 0) << "8x" << h << " code " << code;
}

TEST(BiosFonts, EveryOtherCodeHasInk) {
    for (int h : kHeights)
        for (int code = 0x01; code <= 0xFE; ++code)
            if (code != 0x20) {
                EXPECT_GT(ink(glyph(h, code)), 0) << "8x" << h << " code " << code;
            }
}

// Apart from the three blanks, no two codes share a glyph: a code mapped to
// the wrong character or to a font's replacement glyph usually shows up here.
TEST(BiosFonts, GlyphsAreDistinct) {
    for (int h : kHeights)
        for (int a = 0x01; a <= 0xFE; ++a)
            for (int b = a + 1; b <= 0xFE; ++b) {
                if (a == 0x20 || b == 0x20) continue;
                const auto ga = glyph(h, a), gb = glyph(h, b);
                EXPECT_FALSE(std::equal(ga.begin(), ga.end(), gb.begin()))
                    << "8x" << h << " codes " << a << " and " << b;
            }
}

TEST(BiosFonts, CapitalAInUpperMiddleRows) {
    for (int h : kHeights) {
        const auto a = glyph(h, 'A');
        for (int r = h / 2 - 1; r <= h / 2; ++r) EXPECT_NE(a[r], 0) << "8x" << h << " row " << r;
    }
    EXPECT_EQ(glyph(16, 'A')[0], 0);
    EXPECT_EQ(glyph(16, 'A')[15], 0);
}

// Block elements pin down the row order and the bit order (MSB = left).
TEST(BiosFonts, BlockElements) {
    const struct {
        int code;
        unsigned char everyRow;
    } columns[] = {
        {0xDB, 0xFF},  // full block
        {0xDD, 0xF0},  // left half
        {0xDE, 0x0F},  // right half
    };
    for (int h : kHeights)
        for (const auto& c : columns) {
            const auto g = glyph(h, c.code);
            for (int r = 0; r < h; ++r)
                EXPECT_EQ(g[r], c.everyRow) << "8x" << h << " code " << c.code << " row " << r;
        }

    // The lower (0xDC) and upper (0xDF) halves are solid bands of full rows
    // from their edge of the cell that do not overlap. The split need not be
    // exactly in the middle, and the 16-row design leaves one row between them.
    for (int h : kHeights) {
        const auto lower = glyph(h, 0xDC), upper = glyph(h, 0xDF);
        int upperRows = 0, lowerRows = 0;
        while (upperRows < h && upper[upperRows] == 0xFF) ++upperRows;
        while (lowerRows < h && lower[h - 1 - lowerRows] == 0xFF) ++lowerRows;
        EXPECT_EQ(ink(upper), 8 * upperRows) << "8x" << h;
        EXPECT_EQ(ink(lower), 8 * lowerRows) << "8x" << h;
        EXPECT_GE(upperRows, h / 2 - 1) << "8x" << h;
        EXPECT_GE(lowerRows, h / 2 - 1) << "8x" << h;
        EXPECT_GE(upperRows + lowerRows, h - 1) << "8x" << h;
        EXPECT_LE(upperRows + lowerRows, h) << "8x" << h;
    }
}

TEST(BiosFonts, ShadesGetDenser) {
    for (int h : kHeights) {
        const int light = ink(glyph(h, 0xB0)), medium = ink(glyph(h, 0xB1)), dark = ink(glyph(h, 0xB2));
        EXPECT_GT(light, 0) << "8x" << h;
        EXPECT_LT(light, medium) << "8x" << h;
        EXPECT_LT(medium, dark) << "8x" << h;
        EXPECT_LT(dark, 8 * h) << "8x" << h;
    }
}

TEST(BiosFonts, HorizontalLinesAreFullRows) {
    const struct {
        int code;
        int minRows, maxRows;
        bool gap;  // the full rows are not adjacent
    } cases[] = {
        {0xC4, 1, 2, false},  // single
        {0xCD, 2, 2, true},   // double
    };
    for (int h : kHeights)
        for (const auto& c : cases) {
            const auto g = glyph(h, c.code);
            int full = 0, first = -1, last = -1;
            for (int r = 0; r < h; ++r) {
                if (g[r] == 0xFF) {
                    ++full;
                    if (first < 0) first = r;
                    last = r;
                } else {
                    EXPECT_EQ(g[r], 0) << "8x" << h << " code " << c.code << " row " << r;
                }
            }
            EXPECT_GE(full, c.minRows) << "8x" << h << " code " << c.code;
            EXPECT_LE(full, c.maxRows) << "8x" << h << " code " << c.code;
            EXPECT_EQ(last - first + 1 > full, c.gap) << "8x" << h << " code " << c.code;
        }
}

TEST(BiosFonts, VerticalLinesRepeatEveryRow) {
    const struct {
        int code;
        int strokes;  // separate runs of ink in a row
    } cases[] = {
        {0xB3, 1},  // single
        {0xBA, 2},  // double
    };
    for (int h : kHeights)
        for (const auto& c : cases) {
            const auto g = glyph(h, c.code);
            ASSERT_NE(g[0], 0) << "8x" << h << " code " << c.code;
            for (int r = 1; r < h; ++r)
                EXPECT_EQ(g[r], g[0]) << "8x" << h << " code " << c.code << " row " << r;
            const unsigned row = g[0];
            EXPECT_EQ(std::popcount(row & ~(row >> 1)), c.strokes) << "8x" << h << " code " << c.code;
        }
}

// Box pieces meet the lines: the cross is the union of the horizontal and the
// vertical line, so borders drawn from them join up.
TEST(BiosFonts, CrossIsUnionOfLines) {
    const struct {
        int cross, horizontal, vertical;
    } cases[] = {
        {0xC5, 0xC4, 0xB3},  // single
        {0xCE, 0xCD, 0xBA},  // double, with the inner corners cut out
    };
    for (int h : kHeights)
        for (const auto& c : cases) {
            const auto x = glyph(h, c.cross), hl = glyph(h, c.horizontal), vl = glyph(h, c.vertical);
            for (int r = 0; r < h; ++r) {
                if (c.cross == 0xC5) {
                    EXPECT_EQ(x[r], hl[r] | vl[r]) << "8x" << h << " row " << r;
                } else {
                    EXPECT_EQ(x[r] & ~(hl[r] | vl[r]), 0) << "8x" << h << " row " << r;
                }
            }
        }
}

TEST(BiosFonts, ControlRangeSymbols) {
    for (int h : kHeights)
        for (int code : {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x0E, 0x10, 0x11, 0x18, 0x19, 0x1E, 0x1F, 0x7F})
            EXPECT_GT(ink(glyph(h, code)), 2) << "8x" << h << " code " << code;
}

// Up/down pairs differ in where their widest row lies: an arrow is widest at
// its head, a triangle at its base. The right-pointing triangle has its base on
// the left edge, the left-pointing one does not.
TEST(BiosFonts, PointingSymbolsPointTheRightWay) {
    const struct {
        int up, down;
        bool upWidestHigher;
    } vertical[] = {
        {0x18, 0x19, true},   // ↑ ↓
        {0x1E, 0x1F, false},  // ▲ ▼
    };
    for (int h : kHeights)
        for (const auto& c : vertical) {
            const int up = widestRow(glyph(h, c.up)), down = widestRow(glyph(h, c.down));
            EXPECT_EQ(up < down, c.upWidestHigher) << "8x" << h << " code " << c.up;
            EXPECT_NE(up, down) << "8x" << h << " code " << c.up;
        }

    const struct {
        int code;
        bool leftEdge;
    } horizontal[] = {{0x10, true}, {0x11, false}};
    for (int h : kHeights)
        for (const auto& c : horizontal) {
            bool all = true;
            for (unsigned char row : glyph(h, c.code))
                if (row != 0 && !(row & 0x80)) all = false;
            EXPECT_EQ(all, c.leftEdge) << "8x" << h << " code " << c.code;
        }
}

// Accented letters are their base letter with a mark above it: the lower rows match.
TEST(BiosFonts, AccentedLettersShareBaseRows) {
    const struct {
        int accented, base;
    } cases[] = {
        {0x82, 'e'}, {0x8A, 'e'}, {0x81, 'u'}, {0x84, 'a'}, {0x85, 'a'}, {0x94, 'o'}, {0xA4, 'n'},
    };
    for (int h : kHeights)
        for (const auto& c : cases) {
            const auto acc = glyph(h, c.accented), base = glyph(h, c.base);
            for (int r = h - h / 3; r < h; ++r)
                EXPECT_EQ(acc[r], base[r]) << "8x" << h << " code " << c.accented << " row " << r;
        }
}

}  // namespace
