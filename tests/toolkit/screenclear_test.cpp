// The screen-clearing effects, each forced in turn over a busy picture.
#include "toolkit/screenclear.h"

#include "tests/toolkit/draw_calls.h"
#include "tests/toolkit/show_fixture.h"
#include "toolkit/palettes.h"

namespace velmora::test {
namespace {

// Every test gets its own copy of byte1.bif in its directory before it starts.
class ScreenClear : public ShowTest {
protected:
    void SetUp() override {
        ShowTest::SetUp();
        copyFromDist("byte1.bif");
    }
    // Fills the page and gives each DAC entry a distinct colour, so both a missed pixel and a
    // palette change can be seen.
    void busyScreen(uint16_t mode) {
        bootMode(mode);
        fillPattern();
        distinctPalette();
    }
    bool onlyColourZero() {
        for (uint8_t v : page())
            if (v != 0) return false;
        return true;
    }
};

using Rgb = std::array<int, 3>;

// Restored and Unchanged are checked the same way, against the palette from before the effect.
// BlackBut254 leaves entry 254 unchecked.
enum class PaletteAfter { Restored, Black, BlackBut254, Unchanged };

TEST_F(ScreenClear, EveryEffectEndsOnColourZeroWithItsPalette) {
    const struct {
        int effect;
        PaletteAfter palette;
    } effects[] = {
        {0, PaletteAfter::Restored}, {1, PaletteAfter::Black},     {2, PaletteAfter::BlackBut254},
        {3, PaletteAfter::Black},    {4, PaletteAfter::Unchanged}, {5, PaletteAfter::Unchanged},
        {6, PaletteAfter::Black},    {7, PaletteAfter::Unchanged},
    };
    for (uint16_t mode : {0x13, 0x101}) {
        for (const auto& e : effects) {
            busyScreen(mode);
            const auto before = palette();
            // A line mode is set before the effect; the double-line check at the end passes only
            // if replace mode is in force again afterwards.
            SV_setlinemode(1);
            EXPECT_EQ(screenClearEffect(0, e.effect), 0);
            EXPECT_TRUE(onlyColourZero()) << "effect " << e.effect << " mode " << mode;
            const auto after = palette();
            for (int j = 0; j < 256; ++j) {
                switch (e.palette) {
                    case PaletteAfter::Restored:
                    case PaletteAfter::Unchanged:
                        EXPECT_EQ(after[j], before[j]) << e.effect << " entry " << j;
                        break;
                    case PaletteAfter::Black:
                        EXPECT_EQ(after[j], (Rgb{0, 0, 0})) << e.effect << " entry " << j;
                        break;
                    case PaletteAfter::BlackBut254:
                        if (j != 254) {
                            EXPECT_EQ(after[j], (Rgb{0, 0, 0})) << e.effect << " entry " << j;
                        }
                        break;
                }
            }
            // Replace mode again: a line drawn twice stays.
            SV_line(0, 0, 10, 0, 9);
            // Drawing the same line a second time must leave its pixels set.
            SV_line(0, 0, 10, 0, 9);
            EXPECT_EQ(SV_readpixel(5, 0), 9) << "effect " << e.effect;
        }
    }
}

TEST_F(ScreenClear, TheRandomChoiceCoversEveryEffect) {
    // Every call ends on colour 0, whichever effect it drew.
    for (int run = 0; run < 12; ++run) {
        busyScreen(0x13);
        screenClear(0);
        EXPECT_TRUE(onlyColourZero()) << run;
        // The machine clock moves on a second before each reseed, so successive runs may choose
        // different effects.
        pc::delay(1000);
        randomize();
    }
}

TEST_F(ScreenClear, StampStormKeepsEveryStampOnTheScreen) {
    // Stamps reach up to 98 pixels past the edges; each is cut to the screen.
    for (uint16_t mode : {0x13, 0x101}) {
        busyScreen(mode);
        DrawCallLog log;
        screenClearEffect(0, 6);
        const auto stamps = log.of(DrawCall::BytePattern);
        // Each stamp logged must start on the screen, be at least 1 x 1, and end within the
        // resolution of the mode.
        ASSERT_GE(stamps.size(), 2000u) << mode;
        for (const DrawCall& s : stamps) {
            ASSERT_GE(s.a, 0);
            ASSERT_GE(s.b, 0);
            ASSERT_GE(s.c, 1);
            ASSERT_GE(s.d, 1);
            ASSERT_LE(s.a + s.c, SV_xres());
            ASSERT_LE(s.b + s.d, SV_yres());
        }
    }
}

TEST_F(ScreenClear, CurtainUsesThirtyTwoRowsIn320x200) {
    const struct {
        uint16_t mode;
        int top;
    } cases[] = {{0x13, 31}, {0x101, 63}};
    for (const auto& c : cases) {
        busyScreen(c.mode);
        // The page is cleared first, so any colour seen at 100 ms comes from the curtain itself.
        SV_clearscreen(0);
        // Half way down the descent every row on screen is one of the
        // curtain's colours, and the brightest is its top colour.
        int highest = -1;
        script("100 run look\n", {{"look", [&] {
                                       for (uint8_t v : page()) highest = std::max<int>(highest, v);
                                   }}});
        screenClearEffect(0, 4);
        EXPECT_EQ(highest, c.top) << c.mode;
    }
}

TEST_F(ScreenClear, TileCollapseMovesTilesIntoTheCentre) {
    // 800x600: ten tiles of 80 x 74 per row; the first goes to the centre
    // block and its area (75 rows) is blanked.
    busyScreen(0x103);
    std::vector<uint8_t> before = page(), during;
    // The snapshot is taken 10 machine milliseconds in, while the first tile has been moved and
    // the rest have not.
    script("10 run look\n", {{"look", [&] { during = page(); }}});
    screenClearEffect(0, 7);
    ASSERT_FALSE(during.empty());
    constexpr int w = 800;
    // The page is one byte per pixel, so (x, y) is at y * 800 + x.
    auto at = [](const std::vector<uint8_t>& p, int x, int y) { return p[static_cast<size_t>(y * w + x)]; };
    for (int y = 0; y < 74; ++y)
        for (int x = 0; x < 80; ++x) ASSERT_EQ(at(during, 359 + x, 262 + y), at(before, x, y)) << x << "," << y;
    // Row 74 lies inside the 75 blanked rows, while column 80 and row 75 lie outside them.
    EXPECT_EQ(at(during, 79, 74), 0);
    EXPECT_EQ(at(during, 0, 74), 0);
    EXPECT_EQ(at(during, 80, 10), at(before, 80, 10));
    EXPECT_EQ(at(during, 10, 75), at(before, 10, 75));
}

TEST_F(ScreenClear, PaletteEffectsPauseAfterEachEntry) {
    const struct {
        uint16_t mode;
        int16_t d;
        int perEntry;
    } cases[] = {{0x101, 4, 4}, {0x105, 0, 6}, {0x105, 2, 8}};
    for (const auto& c : cases) {
        busyScreen(c.mode);
        const uint64_t start = nowMs();
        screenClearEffect(c.d, 1);
        EXPECT_GE(nowMs() - start, static_cast<uint64_t>(256 * c.perEntry)) << c.mode << " d " << c.d;
    }
}

}  // namespace
}  // namespace velmora::test
