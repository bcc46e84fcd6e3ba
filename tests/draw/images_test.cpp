// Screen images, block moves, byte and bit patterns.

#include "kit_fixture.h"

namespace drawtest {
namespace {

// Every test here starts on a fresh machine in mode 0x101, which is 640 by 480 (GeometryOfEachMode
// checks this). The literals 640, 480 and 639 below depend on that.
class Images : public KitTest {
   protected:
    void SetUp() override { bootMode(0x101); }
};

// Gives n bytes, each (from + i) % 255 + 1, so every value lies in 1..255 and none is 0. Any byte
// written over a cleared page therefore shows. With from = 1 the values run 2, 3, … 255, then 1, 2
// again.
std::vector<uint8_t> ramp(int n, int from = 1) {
    std::vector<uint8_t> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = static_cast<uint8_t>((from + i) % 255 + 1);
    return v;
}

// The 30x20 block is read at (100,50), the screen is cleared, and the block is put back at
// (200,300) at scale 1. The same buffer is then reused to read the old area, which clearing made
// 0.
TEST_F(Images, GetAndPutImageRoundTrip) {
    fillPattern();
    std::vector<uint8_t> block(30 * 20);
    SV_getimage(block.data(), 100, 50, 30, 20);
    SV_clearscreen(0);
    SV_putimage(block.data(), 200, 300, 30, 20, 1);
    SV_getimage(block.data(), 100, 50, 30, 20);  // now black
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            // This is fillPattern's formula taken at the source coordinate. For (200,300) it is
            // (100*7 + 50*13) % 251 + 1 = 1350 % 251 + 1 = 96.
            EXPECT_EQ(SV_readpixel(200 + x, 300 + y), ((100 + x) * 7 + (50 + y) * 13) % 251 + 1);
            EXPECT_EQ(block[static_cast<size_t>(y * 30 + x)], 0);
        }
}

// Only columns 636..639 (x < 4) and rows 478..479 (y < 2) lie on the page, so only those read 9.
// Every other byte must change from the 0xEE prefill to 0, so off-page parts are written as zeros,
// not skipped.
TEST_F(Images, GetImageOffTheScreenGivesZeros) {
    SV_clearscreen(9);
    std::vector<uint8_t> block(8 * 4, 0xEE);
    SV_getimage(block.data(), 636, 478, 8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(block[static_cast<size_t>(y * 8 + x)], x < 4 && y < 2 ? 9 : 0) << x << "," << y;
}

TEST_F(Images, PutImageMagnifies) {
    const std::vector<uint8_t> src = {1, 2, 3, 4, 5, 6};  // 3 x 2
    const struct {
        int magnify, scale;
    } cases[] = {{-3, 1}, {0, 1}, {1, 1}, {2, 2}, {4, 4}, {10, 10}, {11, 10}, {300, 10}};
    for (const auto& c : cases) {
        SV_clearscreen(0);
        SV_putimage(src.data(), 10, 20, 3, 2, c.magnify);
        // The loop checks two extra columns and rows past the scaled image, which must stay 0, so
        // a magnified image may not spill.
        for (int y = 0; y < 2 * c.scale + 2; ++y)
            for (int x = 0; x < 3 * c.scale + 2; ++x) {
                const bool in = x < 3 * c.scale && y < 2 * c.scale;
                // Each source pixel covers a scale-by-scale square. At scale 10, pixel (25,13)
                // comes from src[(13/10)*3 + 25/10] = src[5].
                const int expected = in ? src[static_cast<size_t>((y / c.scale) * 3 + x / c.scale)] : 0;
                ASSERT_EQ(SV_readpixel(10 + x, 20 + y), expected) << "magnify " << c.magnify << " at " << x << "," << y;
            }
    }
}

TEST_F(Images, MagnifiedImageIsCutAtTheRightAndBottom) {
    const std::vector<uint8_t> src = ramp(4 * 4);
    fillPattern();
    const std::vector<uint8_t> before = page();
    // Every page pixel is compared: inside the visible 10x10 corner the value comes from src at
    // one third of the offset, and elsewhere it must equal the earlier page. Pixel (639,479) gives
    // src[(9/3)*4 + 9/3] = src[15].
    SV_putimage(src.data(), 630, 470, 4, 4, 3);  // 12 x 12 at 630,470: 10 x 10 on screen
    const std::vector<uint8_t> after = page();
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const size_t i = static_cast<size_t>(y * 640 + x);
            const bool in = x >= 630 && y >= 470;
            const int expected = in ? src[static_cast<size_t>(((y - 470) / 3) * 4 + (x - 630) / 3)] : before[i];
            ASSERT_EQ(after[i], expected) << x << "," << y;
        }
}

// A screen-wide image placed right of column 0 is cut at the right edge,
// never shifted to column 0 or wrapped onto the next row.
TEST_F(Images, ScreenWideImageAwayFromTheLeftEdgeIsCutNotShifted) {
    // The two 640-byte source rows are placed at column 10, so only the first 630 bytes of each
    // row fit. Pixel (10,6) must hold src[640], the start of row two, not src[630].
    const std::vector<uint8_t> src = ramp(640 * 2);
    fillPattern();
    const std::vector<uint8_t> before = page();
    SV_putimage(src.data(), 10, 5, 640, 2, 1);
    const std::vector<uint8_t> after = page();
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const size_t i = static_cast<size_t>(y * 640 + x);
            const bool in = x >= 10 && (y == 5 || y == 6);
            const int expected = in ? src[static_cast<size_t>((y - 5) * 640 + (x - 10))] : before[i];
            ASSERT_EQ(after[i], expected) << x << "," << y;
        }
}

// A move gives what a copy of the untouched source would give, in every direction.
TEST_F(Images, MoveImageOverlapping) {
    const int w = 40, h = 30, sx = 200, sy = 150;
    // Offsets of 0, ±1, and ±7 or ±9 make the source and target overlap. dy 45 and dx 50 exceed h
    // 30 and w 40, so those cases do not overlap.
    for (int dy : {-7, -1, 0, 1, 7, 45})
        for (int dx : {-9, -1, 0, 1, 9, 50}) {
            fillPattern();
            // The expected page starts as the old page, so source pixels that the target does not
            // cover must keep their values. The block copied before the move is then laid over the
            // target.
            std::vector<uint8_t> expected = page();
            std::vector<uint8_t> block(w * h);
            SV_getimage(block.data(), sx, sy, w, h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    expected[static_cast<size_t>((sy + dy + y) * 640 + sx + dx + x)] =
                        block[static_cast<size_t>(y * w + x)];
            SV_moveimage(sx, sy, sx + dx, sy + dy, w, h);
            ASSERT_EQ(page(), expected) << "move by " << dx << "," << dy;
        }
}

TEST_F(Images, MoveImageFromOffTheScreenBringsZeros) {
    SV_clearscreen(5);
    // The 20x20 source spans columns -10..9 and rows 470..489. Only screen columns 0..9 (x >= 10
    // in the block) and rows 470..479 (y < 10) hold 5. All other target pixels must become 0.
    SV_moveimage(-10, 470, 100, 100, 20, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(SV_readpixel(100 + x, 100 + y), x >= 10 && y < 10 ? 5 : 0) << x << "," << y;
}

// In mode 0 a nonzero byte replaces the pixel. In modes 1 and -1 it is ORed with the background:
// 0x30 | 3 = 0x33 and 0x30 | 0x0F = 0x3F. A zero byte leaves the pixel in every mode.
TEST_F(Images, BytePatternModes) {
    const std::vector<uint8_t> pattern = {0, 3, 0, 0x0F, 0, 0};  // 3 x 2
    const struct {
        int mode;
        std::vector<int> expected;  // over a background of 0x30
    } cases[] = {
        {0, {0x30, 3, 0x30, 0x0F, 0x30, 0x30}},
        {1, {0x30, 0x33, 0x30, 0x3F, 0x30, 0x30}},
        {-1, {0x30, 0x33, 0x30, 0x3F, 0x30, 0x30}},
    };
    for (const auto& c : cases) {
        SV_clearscreen(0x30);
        SV_putbytepattern(pattern.data(), 10, 10, 3, 2, c.mode);
        // The pattern index i maps to column i % 3 and row i / 3, so rows are read in order.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(SV_readpixel(10 + i % 3, 10 + i / 3), c.expected[i]) << c.mode << " " << i;
    }
    // All zero: nothing changes in either mode.
    fillPattern();
    const std::vector<uint8_t> before = page();
    const std::vector<uint8_t> zeros(33 * 33, 0);
    SV_putbytepattern(zeros.data(), 100, 100, 33, 33, 0);
    SV_putbytepattern(zeros.data(), 100, 100, 33, 33, 1);
    EXPECT_EQ(page(), before);
}

TEST_F(Images, BitPatternRules) {
    // The low colour byte goes with set bits and the high byte with clear bits. In mode 0, set
    // bits always write the low byte, even when it is 0. Clear bits write the high byte only when
    // it is nonzero. In modes 1 and 2 the chosen byte is XORed, so 0x33 ^ 5 = 0x36 and 0x33 ^ 7 =
    // 0x34.
    const uint8_t pattern[] = {0x80};  // 2 x 1: a set bit, then a clear one
    const struct {
        int mode;
        uint16_t colours;
        int set, clear;  // over a background of 0x33
    } cases[] = {
        {0, 0x0005, 5, 0x33},    {0, 0x0705, 5, 7},       {0, 0x0700, 0, 7},       {0, 0x0000, 0, 0x33},
        {1, 0x0005, 0x36, 0x33}, {1, 0x0705, 0x36, 0x34}, {2, 0x0700, 0x33, 0x34},
    };
    for (const auto& c : cases) {
        SV_clearscreen(0x33);
        SV_putbitpattern(pattern, 20, 20, 2, 1, c.mode, c.colours);
        EXPECT_EQ(SV_readpixel(20, 20), c.set) << "mode " << c.mode << " colours " << c.colours;
        EXPECT_EQ(SV_readpixel(21, 20), c.clear) << "mode " << c.mode << " colours " << c.colours;
    }
}

TEST_F(Images, BitPatternRowsAreNotPadded) {
    // 5 x 4 diagonal: 10000 01000 00100 00010, packed without padding.
    const uint8_t pattern[] = {0x82, 0x08, 0x20};
    SV_clearscreen(0);
    SV_putbitpattern(pattern, 0, 0, 5, 4, 0, 9);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(SV_readpixel(x, y), x == y ? 9 : 0) << x << "," << y;
}

}  // namespace
}  // namespace drawtest
