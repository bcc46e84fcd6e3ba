// Where the window back end puts the picture: 4:3, whole-number scaling.
#include <gtest/gtest.h>

#include "pc/host/window.h"

namespace {

// Each case gives frame size, window size, the stretch flag and the rectangle expected. Without
// stretch the picture area is the frame's width at 4:3, so 320x200 counts as 320x240, scaled by
// the largest whole factor that fits both ways and centred. For example, 640x480 in 1920x1080
// takes min(1920/640, 1080/480) = 2, giving 1280x960 at ((1920-1280)/2, (1080-960)/2) = (320, 60).
TEST(WindowPlacement, EveryModeIsShownAtFourToThreeByAWholeFactor) {
    struct Case {
        int frameW, frameH, winW, winH;
        bool stretch;
        pc::host::Placement want;
    } cases[] = {
        {640, 480, 640, 480, false, {0, 0, 640, 480}},
        {640, 480, 1280, 960, false, {0, 0, 1280, 960}},
        {640, 480, 1920, 1080, false, {320, 60, 1280, 960}},  // 2x, centred
        {320, 200, 1280, 960, false, {0, 0, 1280, 960}},      // 4x across, taller pixels
        {320, 200, 1000, 760, false, {20, 20, 960, 720}},  // 320x240 shown 3x
        {640, 400, 1280, 960, false, {0, 0, 1280, 960}},
        {1024, 768, 1280, 960, false, {128, 96, 1024, 768}},
        {800, 600, 640, 480, false, {0, 0, 640, 480}},  // window smaller: fit at 4:3
        {640, 480, 1000, 500, true, {0, 0, 1000, 500}},
    };
    for (const auto& c : cases) {
        const auto p = pc::host::placeFrame(c.frameW, c.frameH, c.winW, c.winH, c.stretch);
        // Each field is checked on its own, and the message names both sizes so a failing case can
        // be picked out.
        EXPECT_EQ(p.x, c.want.x) << c.frameW << "x" << c.frameH << " in " << c.winW << "x" << c.winH;
        EXPECT_EQ(p.y, c.want.y) << c.frameW << "x" << c.frameH << " in " << c.winW << "x" << c.winH;
        EXPECT_EQ(p.w, c.want.w) << c.frameW << "x" << c.frameH << " in " << c.winW << "x" << c.winH;
        EXPECT_EQ(p.h, c.want.h) << c.frameW << "x" << c.frameH << " in " << c.winW << "x" << c.winH;
    }
}

}  // namespace
