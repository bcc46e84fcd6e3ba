// A later mode placed on a recording's first screen size.
#include "pc/host/record.h"

#include <gtest/gtest.h>

namespace {

using pc::host::IndexedFrame;

IndexedFrame numbered(int w, int h) {
    IndexedFrame f;
    f.width = w;
    f.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) f.pixels.push_back(static_cast<uint8_t>(10 + y * w + x));
    f.palette.fill(0x808080);
    f.palette[7] = 0x000010;  // the darkest: the border
    f.palette[8] = 0x000020;
    return f;
}

TEST(FitToCanvas, SmallerModesAreCentredLargerOnesReducedByAWholeFactor) {
    struct Case {
        int w, h;          // the later mode
        int x0, y0, step;  // where its pixel (0,0) lands, pixels taken per pixel shown
        int shownW, shownH;
    } cases[] = {
        {4, 2, 2, 2, 1, 4, 2},    // smaller: centred, not enlarged
        {8, 6, 0, 0, 1, 8, 6},    // same size: as it is
        {16, 12, 0, 0, 2, 8, 6},  // twice as large: every second pixel
        {10, 4, 1, 2, 2, 5, 2},   // wider only: reduced by 2, centred both ways
    };
    for (const auto& c : cases) {
        IndexedFrame out;
        const IndexedFrame in = numbered(c.w, c.h);
        pc::host::fitToCanvas(in, 8, 6, out);
        ASSERT_EQ(out.width, 8);
        ASSERT_EQ(out.height, 6);
        EXPECT_EQ(out.palette, in.palette);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                const int sx = x - c.x0, sy = y - c.y0;
                const bool inside = sx >= 0 && sy >= 0 && sx < c.shownW && sy < c.shownH;
                const int expected = inside ? in.pixels[static_cast<size_t>(sy * c.step * c.w + sx * c.step)] : 7;
                EXPECT_EQ(out.pixels[static_cast<size_t>(y * 8 + x)], expected)
                    << c.w << "x" << c.h << " at " << x << "," << y;
            }
    }
}

}  // namespace
