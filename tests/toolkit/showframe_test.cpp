// The small shared pieces of the show frame.
#include "tests/toolkit/show_fixture.h"

namespace velmora::test {
namespace {

class ShowFrame : public ShowTest {};

TEST_F(ShowFrame, BordersAreDrawnInAPaletteColourAndTheWidthIsReset) {
    bootMode(0x101);
    // The check is repeated twenty times, and every colour drawn must lie in 1 to 250.
    for (int run = 0; run < 20; ++run) {
        SV_clearscreen(0);
        drawScrnBord(3);
        const int c = SV_readpixel(0, 0);
        EXPECT_GE(c, 1);
        EXPECT_LE(c, 250);
        EXPECT_EQ(SV_readpixel(639, 479), c);
        // With width 3, columns 0 to 2 take the border colour at mid-height and column 3 stays 0.
        EXPECT_EQ(SV_readpixel(2, 240), c);  // three pixels wide
        EXPECT_EQ(SV_readpixel(3, 240), 0);
        EXPECT_EQ(SV_getlinewidth(), 1);
    }
}

TEST_F(ShowFrame, TheEndDiscardsKeysAndLeavesABlankMenuScreen) {
    bootMode(0x13);
    fillPattern();
    pc::pushKey(m(), 'a');
    pc::pushKey(m(), 'b');
    // The show is started from mode 0x13; ending it must return 0, drain both queued keys and
    // leave mode 0x101 blank.
    EXPECT_EQ(endShow(), 0);
    EXPECT_FALSE(pc::kbhit());
    EXPECT_EQ(SV_getgmode(), 0x101);
    EXPECT_TRUE(inked().empty());
}

TEST_F(ShowFrame, FadeAndClearKeepsTheModeAndPalette) {
    bootMode(0x13);
    fillPattern();
    distinctPalette();
    const auto before = palette();
    // Fades out, then leaves a blank page in the same mode with the palette from before the fade.
    fadeAndClear();
    EXPECT_EQ(SV_getgmode(), 0x13);
    EXPECT_TRUE(inked().empty());
    EXPECT_EQ(palette(), before);
}

TEST_F(ShowFrame, FadeAndClearTakesNegativeFadeSettingsAsZero) {
    bootMode(0x101);
    setrec.menuFadeSteps = 4;
    setrec.menuFadeDelay = -1;  // a hand-edited file
    const uint64_t start = nowMs();
    fadeAndClear();
    // A delay of -1 with four steps must finish within a second of machine time.
    EXPECT_LT(nowMs() - start, 1000u);
    setrec.menuFadeSteps = -4;
    setrec.menuFadeDelay = 10;
    fadeAndClear();
    EXPECT_TRUE(inked().empty());
}

}  // namespace
}  // namespace velmora::test
